/*
 * Hosts a live tree-view control in a visible frame window and drives it from the test's own
 * thread. The control sends its notifications to the frame, whose window procedure reflects them
 * back to the tree object, while selections leave through a callback that records them on their
 * way to any earlier handler. Folder listings finish only as messages are pumped, so the helpers
 * at the end run the message loop, and the lookups see just the items already inserted.
 */
#include "tests/tree/control/TreeWindow.h"

#include "framework/HeaderCtrl.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace {

// Hands the tree's notifications back to it, as the main dialog does, and
// the frame's other messages to the window object.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A reflected notification's result must become the frame's return value, because the control
    // reads its answer from there.
    if (message == WM_NOTIFY && CWnd::ReflectNotify(wParam, lParam, result))
        return result;
    // The pointer is null while the frame is being created and again during its destruction, so
    // messages sent then go straight to the default handling.
    auto* frame = reinterpret_cast<TreeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (frame && frame->OnFrameMessage(message, wParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* FrameClass()
{
    // The static's initializer runs once, so the class is registered a single time however many
    // frames are made.
    static const wchar_t* name = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSW frame{};
        frame.lpfnWndProc = FrameProc;
        frame.hInstance = GetModuleHandleW(nullptr);
        frame.lpszClassName = L"QuarvelTestFrame";
        frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&frame);
        return L"QuarvelTestFrame";
    }();
    return name;
}

} // namespace

TreeWindow::TreeWindow()
{
    m_frame = CreateWindowExW(0, FrameClass(), L"tree test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 500,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(m_frame, nullptr);
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", kFolderTreeStyle, 5, 5, 370, 440, m_frame,
                                reinterpret_cast<HMENU>(1000), GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(tree, nullptr);
    EXPECT_TRUE(m_tree.SubclassWindow(tree));
    KeepSelections();
    // Virtual calls made while this constructor runs, such as those from the pumping in Paint,
    // still reach the base OnFrameMessage and not a derived override.
    SetWindowLongPtrW(m_frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Paint();
}

TreeWindow::~TreeWindow()
{
    m_tree.CancelListings();
    // Must precede DestroyWindow, which sends messages to FrameProc before it returns; by now any
    // derived part of the object is gone.
    SetWindowLongPtrW(m_frame, GWLP_USERDATA, 0);
    DestroyWindow(m_frame);
    PumpMessages();
}

HWND TreeWindow::AddHeader()
{
    HWND header = CreateWindowExW(0, WC_HEADERW, nullptr, WS_CHILD | WS_VISIBLE | HDS_HORZ | HDS_BUTTONS | HDS_FULLDRAG,
                                  5, 5, 370, 20, m_frame, reinterpret_cast<HMENU>(1002), GetModuleHandleW(nullptr),
                                  nullptr);
    EXPECT_NE(header, nullptr);
    // The font goes in before the height is asked for, since a header's layout height depends on
    // it.
    SendMessageW(header, WM_SETFONT, m_tree.SendMessage(WM_GETFONT), FALSE);
    const int height = HeaderLayoutHeight(header, 370);
    SetWindowPos(header, nullptr, 5, 5, 370, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The tree's bottom edge stays at 445: a header 20 high gives a top of 25 and a height of 420.
    SetWindowPos(m_tree.GetSafeHwnd(), nullptr, 5, 5 + height, 370, 440 - height, SWP_NOZORDER | SWP_NOACTIVATE);
    m_tree.AttachHeader(header);
    Paint();
    return header;
}

bool TreeWindow::OnFrameMessage(UINT, WPARAM)
{
    return false;
}

void TreeWindow::KeepSelections()
{
    // The capture moves the earlier handler out before the assignment replaces it. A handler
    // assigned directly afterwards would end the recording.
    m_tree.onSelectionChanged = [this, next = std::move(m_tree.onSelectionChanged)](std::vector<CString> topmost,
                                                                                   SelectionCause cause) {
        m_selected = topmost;
        if (next)
            next(std::move(topmost), cause);
    };
}

std::wstring TreeWindow::OpenDriveP(const std::wstring& workRoot)
{
    m_tree.InitImageList();
    m_tree.InsertDrives();
    HTREEITEM drive = Find({L"P:"});
    // Waits for the listing, so that the drive has its children when it is expanded.
    ListNow(m_tree, drive);
    m_tree.Expand(drive, TVE_EXPAND);
    return workRoot.substr(3, workRoot.size() - 4);
}

void TreeWindow::Paint()
{
    UpdateWindow(m_frame);
    RedrawWindow(m_tree.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
}

HTREEITEM TreeWindow::Find(std::initializer_list<const wchar_t*> texts)
{
    return Find(std::vector<std::wstring>(texts.begin(), texts.end()));
}

// Asks the control itself, not the tree's own record of its items.
HTREEITEM TreeWindow::Find(const std::vector<std::wstring>& texts)
{
    HTREEITEM parent = TVI_ROOT;
    HTREEITEM found = nullptr;
    for (const std::wstring& text : texts) {
        // Cleared at each level, so that a miss returns null and not the parent matched before it.
        found = nullptr;
        for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child)) {
            if (m_tree.GetItemText(child) == text.c_str()) {
                found = child;
                break;
            }
        }
        if (!found)
            return nullptr;
        parent = found;
    }
    return found;
}

std::vector<std::wstring> TreeWindow::ChildTexts(HTREEITEM parent)
{
    std::vector<std::wstring> texts;
    for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child))
        texts.emplace_back(m_tree.GetItemText(child).GetString());
    return texts;
}

std::wstring TreeWindow::Path(HTREEITEM item)
{
    PathBuffer path;
    m_tree.GetItemPath(item, path);
    return path;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    for (const DWORD start = GetTickCount(); !condition();) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (GetTickCount() - start >= timeoutMs)
            return false;
        // Wakes after 20 ms even without a message, so a condition that another thread fulfils is
        // noticed too.
        MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        PumpMessages();
    }
    return true;
}

void ListNow(CFolderTreeCtrl& tree, HTREEITEM item)
{
    tree.PopulateChildren(item);
    EXPECT_TRUE(PumpUntil([&] { return !tree.IsListing(item); })) << "a listing never arrived";
}

HTREEITEM AddItem(CFolderTreeCtrl& tree, HTREEITEM parent, const wchar_t* text)
{
    return tree.FindOrAddItemForTest(CString(text), parent);
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
