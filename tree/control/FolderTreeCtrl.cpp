#include "tree/control/FolderTreeCtrl.h"

CFolderTreeCtrl::CFolderTreeCtrl() = default;

// The listings are let go here, unless the owner let them go already,
// together with its own threads.
CFolderTreeCtrl::~CFolderTreeCtrl()
{
    m_listings.Cancel();
}

// The listing threads are told of their results through the window handle
// as it is now, never through this object: its m_hWnd is cleared on the
// window's thread when the window goes, and a listing that outlives the
// object must post to a handle, which then fails quietly.
void CFolderTreeCtrl::OnSubclassed()
{
    m_listings.Lister().SetReadyNotice(
        [](void* window) { PostMessageW(static_cast<HWND>(window), WM_APP_LISTING_READY, 0, 0); }, m_hWnd);
}

const MessageMap* CFolderTreeCtrl::GetMessageMap() const
{
    static const MessageMapEntry entries[] = {
        ON_WM_LBUTTONDOWN(CFolderTreeCtrl, OnLButtonDown),
        ON_WM_RBUTTONDOWN(CFolderTreeCtrl, OnRButtonDown),
        ON_COMMAND_ID(ID_DISPLAY_FOLDER, CFolderTreeCtrl, OnMenuCommand),
        ON_COMMAND_ID(ID_COPY_SIZES, CFolderTreeCtrl, OnMenuCommand),
        ON_COMMAND_ID(ID_SORT_BY_SIZE, CFolderTreeCtrl, OnMenuCommand),
        ON_COMMAND_ID(ID_SELECT_SUBTREE, CFolderTreeCtrl, OnMenuCommand),
        ON_COMMAND_ID(ID_DESELECT_SUBTREE, CFolderTreeCtrl, OnMenuCommand),
        ON_WM_LBUTTONDBLCLK(CFolderTreeCtrl, OnLButtonDblClk),
        ON_WM_KEYDOWN(CFolderTreeCtrl, OnKeyDown),
        ON_WM_KEYUP(CFolderTreeCtrl, OnKeyUp),
        ON_WM_SYSKEYDOWN(CFolderTreeCtrl, OnSysKeyDown),
        ON_WM_SYSKEYUP(CFolderTreeCtrl, OnSysKeyUp),
        ON_WM_CHAR(CFolderTreeCtrl, OnChar),
        ON_MESSAGE(WM_APP_TOGGLE_ITEM, CFolderTreeCtrl, OnToggleItem),
        ON_MESSAGE(WM_APP_LISTING_READY, CFolderTreeCtrl, OnListingReady),
        ON_MESSAGE(WM_APP_OPEN_LISTED, CFolderTreeCtrl, OnOpenListed),
        ON_MESSAGE(WM_APP_SIZES_CHANGED, CFolderTreeCtrl, OnSizesChanged),
        ON_MESSAGE(WM_SETCURSOR, CFolderTreeCtrl, OnSetCursor),
        ON_WM_TIMER(CFolderTreeCtrl, OnTimer),
        ON_WM_CONTEXTMENU(CFolderTreeCtrl, OnContextMenu),
        ON_MESSAGE(WM_MENUCOMMAND, CFolderTreeCtrl, OnMenuCommandByPosition),
        // Each notification in both forms: the control sends the ANSI codes
        // to a parent that answers WM_NOTIFYFORMAT with NFR_ANSI (and Wine's
        // may send them regardless). The handlers read no text, and every
        // field they read sits where it sits in the wide form, so one
        // handler with the wide structure serves both.
        ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGW, CFolderTreeCtrl, OnItemExpanding),
        ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGA, CFolderTreeCtrl, OnItemExpanding),
        ON_NOTIFY_REFLECT(TVN_ITEMCHANGINGW, CFolderTreeCtrl, OnItemChanging),
        ON_NOTIFY_REFLECT(TVN_ITEMCHANGINGA, CFolderTreeCtrl, OnItemChanging),
        ON_NOTIFY_REFLECT(TVN_GETINFOTIPW, CFolderTreeCtrl, OnGetInfoTip),
        ON_NOTIFY_REFLECT(TVN_GETINFOTIPA, CFolderTreeCtrl, OnGetInfoTip),
        ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, CFolderTreeCtrl, OnCustomDraw),
        ON_NOTIFY_REFLECT(TVN_GETDISPINFOW, CFolderTreeCtrl, OnGetDispInfo),
        ON_NOTIFY_REFLECT(TVN_GETDISPINFOA, CFolderTreeCtrl, OnGetDispInfo),
    };
    static const MessageMap map{CTreeCtrl::GetMessageMap(), entries};
    return &map;
}
