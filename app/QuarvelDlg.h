#pragma once

#include "app/DialogLayout.h"
#include "framework/Dialog.h"
#include "framework/Static.h"
#include "tree/FolderTreeCtrl.h"

#include <utility>
#include <vector>

constexpr UINT_PTR STATUS_TIMER_ID = 100;

// Posted to the dialog as it opens when folders were named on the command line.
constexpr UINT WM_APP_TICK_START_FOLDERS = WM_APP + 10;

// Where the minimised dialog draws its icon: centred, halved with signed
// integer division that truncates toward zero.
POINT MinimisedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight);

// The main window: the folder tree, the status line beneath it, OK and Cancel.
class CquarvelDlg : public CDialog {
public:
    CquarvelDlg();
    ~CquarvelDlg() override = default;

    const MessageMap* GetMessageMap() const override;

    void OnSysCommand(UINT id, LPARAM position);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnTimer(UINT_PTR id);

    // Folders to tick as the window opens, as given on the command line.
    void SetStartFolders(std::vector<CString> folders) { m_startFolders = std::move(folders); }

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
    LRESULT OnSize(WPARAM type, LPARAM size);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
    LRESULT OnDpiChanged(WPARAM dpis, LPARAM suggested);
    void RecordPlacements();
    void FollowClientArea();
    void TellMissing(const std::vector<CString>& missing);

    HICON m_appIcon;
    CFolderTreeCtrl m_treeCtrl;
    CStatic m_statusCtrl;
    std::vector<CString> m_startFolders;
    // The layout as the template made it: its client area and smallest
    // window (both at m_layoutDpi), and where each control sits in it.
    std::vector<Placement> m_placements;
    SIZE m_placedClient{};
    SIZE m_minimumWindow{};
    UINT m_layoutDpi = 0;
};
