#include "app/QuarvelDlg.h"

#include "app/AboutDlg.h"
#include "app/WindowSettings.h"
#include "framework/Dpi.h"
#include "framework/HeaderCtrl.h"
#include "framework/PaintDC.h"
#include "framework/VisibleText.h"
#include "res/resource.h"

#include <algorithm>

namespace {

// WM_DPICHANGED, newer than the Windows 7 headers the build targets.
constexpr UINT kDpiChangedMessage = 0x02E0;

} // namespace

POINT MinimisedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight)
{
    return POINT{(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

CquarvelDlg::CquarvelDlg()
    : CDialog(IDD_MAIN_DIALOG),
      // Shared icon at the large-icon size: never destroyed by the program.
      m_appIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)))
{
}

CquarvelDlg::~CquarvelDlg()
{
    m_status.CancelWalks();
    m_treeCtrl.CancelListings();
}

const MessageMap* CquarvelDlg::GetMessageMap() const
{
    static const MessageMapEntry entries[] = {
        ON_WM_SYSCOMMAND(CquarvelDlg, OnSysCommand),
        ON_WM_PAINT(CquarvelDlg, OnPaint),
        ON_WM_QUERYDRAGICON(CquarvelDlg, OnQueryDragIcon),
        ON_WM_TIMER(CquarvelDlg, OnTimer),
        ON_MESSAGE(WM_APP_TICK_START_FOLDERS, CquarvelDlg, OnTickStartFolders),
        ON_MESSAGE(WM_APP_RUN_FINISHED, CquarvelDlg, OnRunFinished),
        ON_MESSAGE(WM_APP_DISK_CHANGED, CquarvelDlg, OnDiskChanged),
        ON_MESSAGE(WM_SIZE, CquarvelDlg, OnSize),
        ON_MESSAGE(WM_GETMINMAXINFO, CquarvelDlg, OnGetMinMaxInfo),
        ON_MESSAGE(kDpiChangedMessage, CquarvelDlg, OnDpiChanged),
        ON_MESSAGE(WM_DESTROY, CquarvelDlg, OnDestroy),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

void CquarvelDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_FOLDER_TREE, m_treeCtrl);
    DDX_Control(exchange, IDC_STATUS_TEXT, m_statusCtrl);
}

BOOL CquarvelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    if (HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE)) {
        CString aboutText;
        aboutText.LoadString(IDS_ABOUTBOX);
        if (!aboutText.IsEmpty()) {
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutText);
        }
    }

    RecordPlacements();
    HWND header = AddHeaderOverTree();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_appIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_appIcon));

    // The status line follows the tree before the tree is filled and before
    // the first timer message can arrive.
    m_treeCtrl.InitImageList();
    m_status.Attach(m_hWnd, &m_statusCtrl);
    m_status.Follow(m_treeCtrl);
    m_treeCtrl.AttachHeader(header);
    OpenAsLeft();
    m_treeCtrl.InsertDrives();
    SetTimer(m_hWnd, STATUS_TIMER_ID, kStatusTimerPeriodMs, nullptr);
    // Once the window shows: Wine's tree-view makes its check boxes only at
    // its first paint, and would draw ticks made before then unticked.
    if (!m_startFolders.empty())
        PostMessageW(m_hWnd, WM_APP_TICK_START_FOLDERS, 0, 0);
    FocusFirstDrive();
    return FALSE;
}

// The keys start in the tree, on the first drive, not on the first button of
// the tab order, where a first Space would close the window. The dialog
// manager keeps the focus it was given when the window is first activated.
void CquarvelDlg::FocusFirstDrive()
{
    if (HTREEITEM first = m_treeCtrl.GetNextItem(nullptr, TVGN_ROOT))
        m_treeCtrl.SelectItem(first);
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_treeCtrl.GetSafeHwnd()), TRUE);
}

// Folders that have no item (missing, or not a folder that can be entered)
// are named once, all together; the others are ticked all the same.
LRESULT CquarvelDlg::OnTickStartFolders(WPARAM, LPARAM)
{
    m_treeCtrl.UpdateWindow();
    m_treeCtrl.TickFolders(m_startFolders, [this](const std::vector<CString>& missing) { TellMissing(missing); });
    m_status.Update();
    return 0;
}

// The finished run's figure shows at once.
LRESULT CquarvelDlg::OnRunFinished(WPARAM, LPARAM)
{
    m_status.Update();
    return 0;
}

// The sizes follow the disk: what changed is measured again, and each open
// folder whose entries changed is listed again as F5 lists it.
LRESULT CquarvelDlg::OnDiskChanged(WPARAM, LPARAM)
{
    const FollowedChanges followed = m_status.FollowDiskChanges();
    // A rename first, so that its folder keeps its item and its tick; then
    // what went, open or not, so that no tick stays on a folder that is no
    // longer there.
    for (const FollowedChanges::Rename& rename : followed.renamed)
        m_treeCtrl.FollowRenamedFolder(rename.from, rename.to);
    for (const std::wstring& gone : followed.gone)
        m_treeCtrl.FollowGoneFolder(gone);
    for (const std::wstring& folder : followed.changed) {
        m_treeCtrl.ListChangedFolder(folder);
        m_treeCtrl.FollowDriveSpace(folder);
    }
    return 0;
}

// The template's size is the smallest the window takes; the tree takes
// what it grows by, and the status line and buttons stay at the bottom.
void CquarvelDlg::RecordPlacements()
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    m_placedClient = SIZE{client.right, client.bottom};
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    m_minimumWindow = SIZE{window.right - window.left, window.bottom - window.top};
    m_layoutDpi = DpiOfWindow(m_hWnd);
    m_placements.clear();
    for (auto [id, anchor] : {std::pair{IDC_FOLDER_TREE, Anchor::Fill}, std::pair{IDC_STATUS_TEXT, Anchor::BottomStretch},
                              std::pair{IDOK, Anchor::BottomRight}, std::pair{IDCANCEL, Anchor::BottomRight}}) {
        HWND control = GetDlgItem(m_hWnd, id);
        RECT rect;
        if (!control || !::GetWindowRect(control, &rect))
            continue;
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        m_placements.push_back(Placement{id, anchor, rect});
    }
}

// The header stands over the tree, in the top of the tree's place, and the
// two take the dialog's width up to the buttons' right edge, so that the
// first view has room for the names and their figures.
HWND CquarvelDlg::AddHeaderOverTree()
{
    auto placed = [this](int id) {
        return std::find_if(m_placements.begin(), m_placements.end(),
                            [id](const Placement& placement) { return placement.id == id; });
    };
    const auto tree = placed(IDC_FOLDER_TREE);
    const auto cancel = placed(IDCANCEL);
    if (tree == m_placements.end())
        return nullptr;
    HWND header = CreateWindowExW(0, WC_HEADERW, nullptr, WS_CHILD | WS_VISIBLE | HDS_HORZ | HDS_BUTTONS | HDS_FULLDRAG,
                                  0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_FOLDER_HEADER)),
                                  GetModuleHandleW(nullptr), nullptr);
    if (!header)
        return nullptr;
    ::SendMessageW(header, WM_SETFONT, static_cast<WPARAM>(SendMessage(WM_GETFONT)), FALSE);
    // After the tree in the order of the dialog's children, as it reads.
    SetWindowPos(header, m_treeCtrl.GetSafeHwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RECT& treeRect = tree->rect;
    if (cancel != m_placements.end())
        treeRect.right = std::max(treeRect.right, cancel->rect.right);
    const int height = HeaderLayoutHeight(header, treeRect.right - treeRect.left);
    const RECT headerRect{treeRect.left, treeRect.top, treeRect.right, treeRect.top + height};
    treeRect.top += height;
    m_placements.push_back(Placement{IDC_FOLDER_HEADER, Anchor::TopStretch, headerRect});
    FollowClientArea();
    return header;
}

// The size, the place and the sort the user left the window with; the
// template's size, centred, when nothing usable was kept.
void CquarvelDlg::OpenAsLeft()
{
    const WindowSettings kept = LoadWindowSettings(m_settingsKey.GetString());
    if (kept.sortBySize)
        m_treeCtrl.SetSortBySize(true);
    if (!kept.rect)
        return;
    RECT area, window;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    ::GetWindowRect(m_hWnd, &window);
    const LONG width = window.right - window.left, height = window.bottom - window.top;
    const LONG left = (area.left + area.right - width) / 2, top = (area.top + area.bottom - height) / 2;
    const RECT centred{left, top, left + width, top + height};
    const RECT rect = WindowRectToOpen(kept, DpiOfWindow(m_hWnd), m_minimumWindow, centred, CaptionOnSomeMonitor);
    SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (kept.maximized)
        PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

// What the user leaves is kept for the next start: a maximised or minimised
// window keeps the rectangle it comes back to.
LRESULT CquarvelDlg::OnDestroy(WPARAM, LPARAM)
{
    WindowSettings settings;
    settings.sortBySize = m_treeCtrl.SortsBySize();
    settings.dpi = DpiOfWindow(m_hWnd);
    settings.maximized = IsZoomed(m_hWnd) != FALSE;
    RECT rect;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!IsZoomed(m_hWnd) && !IsIconic(m_hWnd) && ::GetWindowRect(m_hWnd, &rect)) {
        settings.rect = rect;
    } else if (GetWindowPlacement(m_hWnd, &placement)) {
        // The restored rectangle is in the work area's coordinates.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
        rect = placement.rcNormalPosition;
        OffsetRect(&rect, monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top);
        settings.rect = rect;
    }
    SaveWindowSettings(settings, m_settingsKey.GetString());
    Default();
    return 0;
}

void CquarvelDlg::FollowClientArea()
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    const SIZE size{client.right, client.bottom};
    HDWP moves = BeginDeferWindowPos(static_cast<int>(m_placements.size()));
    for (const Placement& placement : m_placements) {
        const RECT rect = FollowClient(placement.rect, m_placedClient, size, placement.anchor);
        if (moves)
            moves = DeferWindowPos(moves, GetDlgItem(m_hWnd, placement.id), nullptr, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    // Copied bits would leave a moved control's old pixels where Wine never
    // draws it again: each moved control paints itself anew, and the dialog
    // erases the places they left.
    if (moves && EndDeferWindowPos(moves))
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

LRESULT CquarvelDlg::OnSize(WPARAM type, LPARAM)
{
    if (type != SIZE_MINIMIZED && !m_placements.empty())
        FollowClientArea();
    return 0;
}

LRESULT CquarvelDlg::OnGetMinMaxInfo(WPARAM, LPARAM info)
{
    if (m_minimumWindow.cx > 0)
        reinterpret_cast<MINMAXINFO*>(info)->ptMinTrackSize = POINT{m_minimumWindow.cx, m_minimumWindow.cy};
    return 0;
}

// The window moves to the rectangle the system suggests for the new DPI;
// the layout, its smallest size and the tree's images follow the new scale.
LRESULT CquarvelDlg::OnDpiChanged(WPARAM dpis, LPARAM suggested)
{
    const UINT dpi = HIWORD(dpis);
    if (dpi == 0)
        return 0;
    if (m_layoutDpi != 0 && dpi != m_layoutDpi) {
        for (Placement& placement : m_placements)
            placement.rect = ScaleRect(placement.rect, m_layoutDpi, dpi);
        m_placedClient = ScaleSize(m_placedClient, m_layoutDpi, dpi);
        m_minimumWindow = ScaleSize(m_minimumWindow, m_layoutDpi, dpi);
    }
    m_layoutDpi = dpi;
    m_treeCtrl.ApplyDpi(dpi);
    const RECT* rect = reinterpret_cast<const RECT*>(suggested);
    SetWindowPos(m_hWnd, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    FollowClientArea();
    return 0;
}

void CquarvelDlg::TellMissing(const std::vector<CString>& missing)
{
    if (missing.empty())
        return;
    CString text;
    text.LoadString(IDS_NO_SUCH_FOLDERS);
    for (const CString& folder : missing) {
        text += L"\n";
        text += VisibleText(folder);
    }
    MessageBoxW(m_hWnd, text, L"quarvel", MB_OK | MB_ICONWARNING);
}

void CquarvelDlg::OnSysCommand(UINT id, LPARAM)
{
    // The four low bits of a system command are the system's own.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    Default();
}

void CquarvelDlg::OnPaint()
{
    if (!IsIconic(m_hWnd)) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    POINT at = MinimisedIconPosition(client.right - client.left, client.bottom - client.top,
                                     GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    DrawIcon(dc.GetSafeHdc(), at.x, at.y, m_appIcon);
}

HCURSOR CquarvelDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_appIcon);
}

void CquarvelDlg::OnTimer(UINT_PTR id)
{
    m_status.OnTimer(id);
}
