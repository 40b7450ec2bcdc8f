#pragma once

#include "app/DialogLayout.h"
#include "app/SelectionStatus.h"
#include "app/WindowSettings.h"
#include "framework/Dialog.h"
#include "framework/Static.h"
#include "tree/control/FolderTreeCtrl.h"

#include <utility>
#include <vector>

constexpr UINT_PTR STATUS_TIMER_ID = 100;

// Posted to the dialog as it opens when folders were named on the command line.
constexpr UINT WM_APP_TICK_START_FOLDERS = WM_APP + 10;

// Where the minimised dialog draws its icon: centred, halved with signed
// integer division that truncates toward zero.
POINT MinimisedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight);

// The main window: the folder tree, the status line beneath it, OK and
// Cancel. It owns the application: the tree's selection is measured by its
// SelectionStatus, which the tree's events feed.
class CquarvelDlg : public CDialog {
public:
    CquarvelDlg();
    // The walks and the listings are let go together, so the process waits
    // for them one bound, not one after the other.
    ~CquarvelDlg() override;

    const MessageMap* GetMessageMap() const override;

    void OnSysCommand(UINT id, LPARAM position);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnTimer(UINT_PTR id);

    // Folders to tick as the window opens, as given on the command line.
    void SetStartFolders(std::vector<CString> folders) { m_startFolders = std::move(folders); }
    // Where the window's size, place and sort are kept (the user's own key
    // unless told).
    void SetSettingsKey(CString key) { m_settingsKey = std::move(key); }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;

private:
    // A control and where the template placed it, at the layout's DPI.
    struct Placement {
        int id;
        Anchor anchor;
        RECT rect;
    };

    void FocusFirstDrive();
    LRESULT OnTickStartFolders(WPARAM, LPARAM);
    LRESULT OnRunFinished(WPARAM, LPARAM);
    LRESULT OnDiskChanged(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM type, LPARAM size);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
    LRESULT OnDpiChanged(WPARAM dpis, LPARAM suggested);
    void RecordPlacements();
    HWND AddHeaderOverTree();
    void OpenAsLeft();
    LRESULT OnDestroy(WPARAM, LPARAM);
    void FollowClientArea();
    void TellMissing(const std::vector<CString>& missing);

    HICON m_appIcon;
    CFolderTreeCtrl m_treeCtrl;
    CStatic m_statusCtrl;
    SelectionStatus m_status;
    std::vector<CString> m_startFolders;
    CString m_settingsKey{kWindowSettingsKey};
    // The layout as the template made it: its client area and smallest
    // window (both at m_layoutDpi), and where each control sits in it.
    std::vector<Placement> m_placements;
    SIZE m_placedClient{};
    SIZE m_minimumWindow{};
    UINT m_layoutDpi = 0;
};
