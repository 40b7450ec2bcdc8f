// Reads what quarvel's window shows, from another process, as a user's
// screen reader would: window and control texts, tree items with their marks
// and where their check boxes are on the screen. Prints key=value lines.
//
//   probe window CAPTION        the window's rectangle, owner and enabled state
//   probe count CAPTION         how many shown top-level windows have CAPTION
//   probe controls              the main window's controls in tab order
//   probe status                the status line's text
//   probe items                 every tree item, depth first
//   probe state                 the status line's text, then every tree item
//   probe item TEXT...          one item, reached by its texts from the top: its
//                               state, how many of its children are ticked,
//                               and whether it has a button
//   probe metrics               the tree's row height and indent, where its
//                               first item's label starts, and the window's
//                               size
//   probe header                each column of the header over the tree: its
//                               rectangle on the screen and its format bits
//                               (0x200 the sort arrow down)
//   probe menu                  whether a popup menu is open
//   probe message               the text of a message box the main window
//                               owns (exit code 4 when there is none)
//   probe post CAPTION MSG WPARAM   posts a message to the window
//   probe resize W H            sets the main window's size, as a drag of
//                               its corner does
//   probe stall MS              for MS milliseconds, sends the main window a
//                               message every 20 ms, waiting for it to
//                               appear first: when it first answered, the
//                               longest wait for an answer after that, and
//                               when it went (-1: it stayed)
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Output goes out as UTF-8, so names outside ASCII (an emoji, say) reach the
// reader exactly, whatever the console's code page.
void Print(const wchar_t* format, ...)
{
    wchar_t line[4096];
    va_list args;
    va_start(args, format);
    int length = _vsnwprintf(line, 4095, format, args);
    va_end(args);
    if (length < 0)
        length = 4095;
    line[length] = L'\0';
    char bytes[4096 * 3];
    int size = WideCharToMultiByte(CP_UTF8, 0, line, length, bytes, sizeof bytes, nullptr, nullptr);
    std::fwrite(bytes, 1, static_cast<size_t>(size), stdout);
}

// The main window is the dialog "quarvel" that no window owns: a message
// box of quarvel's has that caption too.
HWND MainWindow()
{
    for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, L"#32770", L"quarvel"));) {
        if (!GetWindow(window, GW_OWNER))
            return window;
    }
    return nullptr;
}

// A message box that quarvel's main window owns, or null.
HWND MessageBoxOfMain(HWND main)
{
    for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, L"#32770", L"quarvel"));) {
        if (GetWindow(window, GW_OWNER) == main && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

// Memory in the window's process, for messages that pass pointers.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, size_t size) : m_size(size)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        m_remote = VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBuffer()
    {
        VirtualFreeEx(m_process, m_remote, 0, MEM_RELEASE);
        CloseHandle(m_process);
    }
    void* Address() const { return m_remote; }
    void Write(const void* data, size_t size, size_t offset = 0) const
    {
        WriteProcessMemory(m_process, static_cast<char*>(m_remote) + offset, data, size, nullptr);
    }
    void Read(void* data, size_t size, size_t offset = 0) const
    {
        ReadProcessMemory(m_process, static_cast<char*>(m_remote) + offset, data, size, nullptr);
    }

private:
    HANDLE m_process;
    void* m_remote;
    size_t m_size;
};

constexpr size_t kTextChars = 1024;

// One buffer in the tree's process for every query of this run: under Wine
// each allocation there is a round trip through the target process, and a
// tree of thousands of items would take minutes to read. An item's query
// and its rectangle's lie side by side, its text after them, so one write
// and one read serve both.
struct ItemQuery {
    TVITEMW item;
    RECT rect;
};

const RemoteBuffer& Scratch(HWND tree)
{
    static const RemoteBuffer buffer(tree, sizeof(ItemQuery) + kTextChars * sizeof(wchar_t));
    return buffer;
}

// What one item shows: its text and state, and where it is drawn when asked
// (an item whose parent is closed has no rectangle).
struct ItemFacts {
    std::wstring text;
    UINT state = 0;
    bool placed = false;
    RECT rect{};
};

// Every cross-process call is a round trip through Wine's server, which on
// a loaded machine costs a millisecond or more, and a tree of thousands of
// items is read whole: one write, one or two messages and one read an item.
ItemFacts ReadItem(HWND tree, HTREEITEM item, bool wantRect)
{
    const RemoteBuffer& remote = Scratch(tree);
    struct {
        ItemQuery query;
        wchar_t text[kTextChars];
    } local{};
    local.query.item.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE;
    local.query.item.hItem = item;
    local.query.item.stateMask = 0xFFFFFFFF;
    local.query.item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote.Address()) + sizeof(ItemQuery));
    local.query.item.cchTextMax = kTextChars;
    std::memcpy(&local.query.rect, &item, sizeof item);
    remote.Write(&local.query, sizeof local.query);
    auto* base = static_cast<char*>(remote.Address());
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(base));
    ItemFacts facts;
    if (wantRect)
        facts.placed = SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(base + sizeof(TVITEMW))) != 0;
    remote.Read(&local, sizeof local - sizeof(wchar_t));
    facts.text = local.text;
    facts.state = local.query.item.state;
    facts.rect = local.query.rect;
    return facts;
}


// cChildren as the control holds it: whether the item shows a button.
int ChildrenFlag(HWND tree, HTREEITEM item)
{
    const RemoteBuffer& remote = Scratch(tree);
    TVITEMW query{};
    query.mask = TVIF_CHILDREN | TVIF_HANDLE;
    query.hItem = item;
    remote.Write(&query, sizeof query);
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.Address()));
    remote.Read(&query, sizeof query);
    return query.cChildren;
}


UINT HitFlags(HWND tree, POINT point, HTREEITEM* item)
{
    const RemoteBuffer& remote = Scratch(tree);
    TVHITTESTINFO hit{};
    hit.pt = point;
    remote.Write(&hit, sizeof hit);
    *item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(remote.Address())));
    remote.Read(&hit, sizeof hit);
    return hit.flags;
}

// Items below a closed folder have no place on the screen: their
// rectangles are not asked for.
void PrintItems(HWND tree, HTREEITEM parent, int depth, bool placed)
{
    RECT client;
    GetClientRect(tree, &client);
    for (HTREEITEM item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
         item; item = reinterpret_cast<HTREEITEM>(
                   SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        const ItemFacts facts = ReadItem(tree, item, placed);
        const UINT state = facts.state;
        Print(L"item depth=%d state=0x%x text=%ls", depth, state, facts.text.c_str());
        if (facts.placed) {
            const RECT& rect = facts.rect;
            // Near the start of the text, so a long name's label is hit
            // where the tree shows it.
            int y = (rect.top + rect.bottom) / 2;
            POINT label{rect.left + std::min<LONG>((rect.right - rect.left) / 2, 12), y};
            bool shown = rect.top >= client.top && rect.bottom <= client.bottom && label.x < client.right;
            // The check box and the button lie left of the text: find them
            // by hit tests, on items in sight only (an open folder of
            // thousands would take minutes).
            int first = -1, last = -1, buttonFirst = -1, buttonLast = -1;
            for (int x = 0; shown && x < rect.left; ++x) {
                HTREEITEM hitItem = nullptr;
                UINT flags = HitFlags(tree, POINT{x, y}, &hitItem);
                if (hitItem != item)
                    continue;
                if (flags & TVHT_ONITEMSTATEICON) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
                if (flags & TVHT_ONITEMBUTTON) {
                    if (buttonFirst < 0)
                        buttonFirst = x;
                    buttonLast = x;
                }
            }
            ClientToScreen(tree, &label);
            Print(L" label=%ld,%ld", label.x, label.y);
            if (first >= 0) {
                POINT box{(first + last) / 2, y};
                ClientToScreen(tree, &box);
                Print(L" box=%ld,%ld", box.x, box.y);
            }
            if (buttonFirst >= 0) {
                POINT button{(buttonFirst + buttonLast) / 2, y};
                ClientToScreen(tree, &button);
                Print(L" button=%ld,%ld", button.x, button.y);
            }
            Print(L" shown=%d", shown ? 1 : 0);
        }
        Print(L"\n");
        PrintItems(tree, item, depth + 1, placed && (state & TVIS_EXPANDED));
    }
}

// The item reached by these texts from the top, read level by level, so a
// folder of thousands elsewhere costs nothing.
HTREEITEM FindItem(HWND tree, wchar_t** texts, int count)
{
    HTREEITEM parent = TVI_ROOT, found = nullptr;
    for (int level = 0; level < count; ++level) {
        found = nullptr;
        for (HTREEITEM item = reinterpret_cast<HTREEITEM>(
                 SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
             item; item = reinterpret_cast<HTREEITEM>(
                       SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
            if (ReadItem(tree, item, false).text == texts[level]) {
                found = item;
                break;
            }
        }
        if (!found)
            return nullptr;
        parent = found;
    }
    return found;
}

// The state is read after the children, so it is at least as new as they.
void PrintItemSummary(HWND tree, HTREEITEM item)
{
    int children = 0, ticked = 0;
    for (HTREEITEM child = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
         child; child = reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
        ++children;
        UINT marks = static_cast<UINT>(
            SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(child), TVIS_STATEIMAGEMASK));
        if ((marks & TVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2))
            ++ticked;
    }
    UINT state = static_cast<UINT>(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), 0xFFFFFFFF));
    Print(L"state=0x%x children=%d ticked=%d has_button=%d\n", state, children, ticked, ChildrenFlag(tree, item) ? 1 : 0);
}

void PrintWindow(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    wchar_t owner[256] = {};
    if (HWND ownerWindow = GetWindow(window, GW_OWNER))
        GetWindowTextW(ownerWindow, owner, 256);
    Print(L"window rect=%ld,%ld,%ld,%ld enabled=%d visible=%d owner=%ls\n", rect.left, rect.top, rect.right,
                 rect.bottom, IsWindowEnabled(window) ? 1 : 0, IsWindowVisible(window) ? 1 : 0, owner);
}

BOOL CALLBACK PrintControl(HWND control, LPARAM)
{
    wchar_t className[64] = {}, text[256] = {};
    GetClassNameW(control, className, 64);
    SendMessageW(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    RECT rect;
    GetWindowRect(control, &rect);
    Print(L"control id=%d class=%ls style=0x%08lx rect=%ld,%ld,%ld,%ld text=%ls\n", GetDlgCtrlID(control),
                 className, static_cast<unsigned long>(GetWindowLongW(control, GWL_STYLE)), rect.left, rect.top,
                 rect.right, rect.bottom, text);
    return TRUE;
}

// Every time is in milliseconds from the meter's start.
int MeasureStalls(DWORD duration)
{
    constexpr DWORD kPeriodMs = 20;
    const ULONGLONG start = GetTickCount64();
    auto now = [&] { return static_cast<long long>(GetTickCount64() - start); };
    long long firstAnswer = -1, gone = -1, longest = 0;
    int answers = 0;
    while (now() < duration) {
        HWND main = MainWindow();
        if (!main) {
            if (firstAnswer >= 0) {
                gone = now();
                break;
            }
            Sleep(kPeriodMs);
            continue;
        }
        const long long sent = now();
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result)) {
            ++answers;
            if (firstAnswer < 0)
                firstAnswer = now();
            else
                longest = std::max(longest, now() - sent);
        }
        Sleep(kPeriodMs);
    }
    Print(L"first_answer_ms=%lld stall_max_ms=%lld answers=%d gone_ms=%lld\n", firstAnswer, longest, answers, gone);
    return 0;
}

// Top-level windows of every process with one caption.
struct CaptionCount {
    const wchar_t* caption;
    int windows = 0;
};

BOOL CALLBACK CountCaption(HWND window, LPARAM parameter)
{
    auto* count = reinterpret_cast<CaptionCount*>(parameter);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    count->windows += IsWindowVisible(window) && wcscmp(text, count->caption) == 0;
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    std::wstring command = argv[1];
    if (command == L"window" && argc > 2) {
        HWND window = FindWindowW(nullptr, argv[2]);
        if (!window)
            return 1;
        PrintWindow(window);
        return 0;
    }
    if (command == L"count" && argc > 2) {
        CaptionCount count{argv[2]};
        EnumWindows(&CountCaption, reinterpret_cast<LPARAM>(&count));
        Print(L"count=%d\n", count.windows);
        return 0;
    }
    if (command == L"stall" && argc > 2) {
        const int code = MeasureStalls(static_cast<DWORD>(wcstoul(argv[2], nullptr, 10)));
        std::fflush(stdout);
        return code;
    }
    HWND main = MainWindow();
    if (!main)
        return 1;
    if (command == L"controls") {
        EnumChildWindows(main, PrintControl, 0);
    } else if (command == L"status") {
        wchar_t text[256] = {};
        SendMessageW(GetDlgItem(main, 1001), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
        Print(L"status=%ls|\n", text);
    } else if (command == L"items" || command == L"state") {
        if (command == L"state") {
            wchar_t text[256] = {};
            SendMessageW(GetDlgItem(main, 1001), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
            Print(L"status=%ls|\n", text);
        }
        PrintItems(GetDlgItem(main, 1000), TVI_ROOT, 0, true);
    } else if (command == L"item" && argc > 2) {
        HWND tree = GetDlgItem(main, 1000);
        HTREEITEM item = FindItem(tree, argv + 2, argc - 2);
        if (!item)
            return 3;
        PrintItemSummary(tree, item);
    } else if (command == L"metrics") {
        HWND tree = GetDlgItem(main, 1000);
        RECT label{};
        auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        if (first) {
            RemoteBuffer remote(tree, sizeof(RECT));
            remote.Write(&first, sizeof first);
            SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote.Address()));
            remote.Read(&label, sizeof label);
        }
        RECT window;
        GetWindowRect(main, &window);
        Print(L"row=%ld indent=%ld label_left=%ld window=%ldx%ld\n",
              static_cast<long>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0)),
              static_cast<long>(SendMessageW(tree, TVM_GETINDENT, 0, 0)), label.left, window.right - window.left,
              window.bottom - window.top);
    } else if (command == L"message") {
        HWND box = MessageBoxOfMain(main);
        if (!box)
            return 4;
        wchar_t text[1024] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 1024); // the message box's text control
        for (wchar_t& character : text) {
            if (character == L'\n' || character == L'\r')
                character = L'|';
        }
        Print(L"message=%ls\n", text);
    } else if (command == L"header") {
        HWND header = GetDlgItem(main, 1002);
        if (!header)
            return 3;
        const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        RemoteBuffer remote(header, sizeof(HDITEMW) + sizeof(RECT));
        for (int column = 0; column < count; ++column) {
            RECT rect{};
            SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(remote.Address()));
            remote.Read(&rect, sizeof rect);
            MapWindowPoints(header, nullptr, reinterpret_cast<POINT*>(&rect), 2);
            HDITEMW format{};
            format.mask = HDI_FORMAT;
            remote.Write(&format, sizeof format);
            SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(remote.Address()));
            remote.Read(&format, sizeof format);
            Print(L"column=%d rect=%ld,%ld,%ld,%ld format=0x%x\n", column, rect.left, rect.top, rect.right,
                  rect.bottom, static_cast<unsigned>(format.fmt));
        }
    } else if (command == L"resize" && argc > 3) {
        SetWindowPos(main, nullptr, 0, 0, _wtoi(argv[2]), _wtoi(argv[3]), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (command == L"menu") {
        HWND popup = FindWindowW(L"#32768", nullptr);
        Print(L"menu=%d\n", popup && IsWindowVisible(popup) ? 1 : 0);
    } else if (command == L"post" && argc > 4) {
        HWND window = FindWindowW(nullptr, argv[2]);
        PostMessageW(window, static_cast<UINT>(wcstoul(argv[3], nullptr, 0)), wcstoul(argv[4], nullptr, 0), 0);
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
