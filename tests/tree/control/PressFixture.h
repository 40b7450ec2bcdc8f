#pragma once

#include "framework/Static.h"
#include "tests/support/TempTree.h"
#include "tests/tree/control/TreeWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Presses sent to a real tree-view control as the window manager sends them,
// on folders of the drives prefix's work drive P:. The fixture serves the
// tree's own tests (on a TreeWindow) and the status line's (on a
// MeasuredTreeWindow, which it gives the line).

// work ─┬─ alpha ─┬─ inner ── deep
//       │         └─ other
//       ├─ beta
//       └─ gamma ── g1
template <class Window>
class PressFixture : public testing::Test {
public:
    void SetUp() override
    {
        for (const wchar_t* folder : {L"alpha", L"alpha\\inner", L"alpha\\inner\\deep", L"alpha\\other", L"beta",
                                      L"gamma", L"gamma\\g1"})
            work.Folder(folder);
        work.File(L"alpha\\inner\\deep\\d.bin", 1000);
        work.File(L"beta\\b.bin", 536);
        work.File(L"gamma\\g1\\g.bin", 2048);
        status = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 5, 450, 370, 20, window.Frame(), nullptr,
                                 nullptr, nullptr);
        statusCtrl.SubclassWindow(status);
        if constexpr (requires { window.ShowStatusIn(&statusCtrl); })
            window.ShowStatusIn(&statusCtrl);
        tree.InitImageList();
        tree.InsertDrives();
        ListNow(window.Tree(), window.Find({L"P:"}));
        name = work.Root().substr(3, work.Root().size() - 4);
        Expand(window.Find({L"P:"}));
        workItem = Item({});
        ASSERT_NE(workItem, nullptr);
    }

    HTREEITEM Item(std::initializer_list<const wchar_t*> below)
    {
        std::vector<std::wstring> texts{L"P:", name};
        texts.insert(texts.end(), below.begin(), below.end());
        return window.Find(texts);
    }

    // A point on the item's row where the hit test reports this part.
    POINT PartOf(HTREEITEM item, UINT part)
    {
        // Other tests' folders on P: can push the item out of sight.
        tree.SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        window.Paint();
        RECT text;
        EXPECT_TRUE(tree.GetItemRect(item, &text, true)) << "item not shown";
        POINT point{0, (text.top + text.bottom) / 2};
        if (part == TVHT_ONITEMLABEL) {
            point.x = text.left + std::min<LONG>((text.right - text.left) / 2, 12);
            return point;
        }
        for (point.x = 0; point.x < text.left; ++point.x) {
            UINT flags = 0;
            if (tree.HitTest(point, &flags) == item && (flags & part))
                return point;
        }
        ADD_FAILURE() << "no such part on the item's row";
        return point;
    }

    // The listings an input started are in: the control waits a moment for
    // one, and a loaded machine can take longer; the rest comes through
    // their messages.
    void Settle()
    {
        EXPECT_TRUE(PumpUntil([&] { return !tree.HasPendingListings(); })) << "a listing never arrived";
        window.Paint();
    }

    void Press(UINT message, POINT point)
    {
        tree.SendMessage(message, 0, MAKELPARAM(point.x, point.y));
        Settle();
    }
    void PressBox(HTREEITEM item) { Press(WM_LBUTTONDOWN, PartOf(item, TVHT_ONITEMSTATEICON)); }
    // A double-click as the window manager delivers it.
    void DoubleClick(POINT point)
    {
        for (UINT message : {UINT{WM_LBUTTONDOWN}, UINT{WM_LBUTTONUP}, UINT{WM_LBUTTONDBLCLK}, UINT{WM_LBUTTONUP}})
            tree.SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(point.x, point.y));
        Settle();
    }
    // A key as the focused tree receives it: its press, the character
    // TranslateMessage makes of it, its release.
    void Key(UINT key, bool repeat = false)
    {
        LPARAM down = 1 | (repeat ? (KF_REPEAT << 16) : 0);
        PostMessageW(tree.GetSafeHwnd(), WM_KEYDOWN, key, down);
        PumpMessages();
        PostMessageW(tree.GetSafeHwnd(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        PumpMessages();
        Settle();
    }
    bool Expanded(HTREEITEM item) { return (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
    void Expand(HTREEITEM item)
    {
        Press(WM_LBUTTONDOWN, PartOf(item, TVHT_ONITEMLABEL));
        // A listing slower than the press's wait opens the folder when it comes.
        ASSERT_TRUE(PumpUntil([&] { return Expanded(item); })) << "the press did not open the folder";
        window.Paint();
    }

    std::wstring StatusText() { return statusCtrl.GetWindowText().GetString(); }

    std::vector<std::wstring> Selected()
    {
        std::vector<std::wstring> paths;
        for (const CString& path : window.SelectedPaths())
            paths.emplace_back(path.GetString());
        return paths;
    }

    // Marks of every item below the work folder, depth first: C, B, c or -.
    std::string Marks(HTREEITEM item = nullptr)
    {
        std::string marks;
        for (HTREEITEM child = tree.GetChildItem(item ? item : workItem); child; child = tree.GetNextSiblingItem(child)) {
            bool checked = tree.IsChecked(child), bold = tree.IsBold(child);
            marks += checked ? (bold ? 'C' : 'c') : (bold ? 'B' : '-');
            marks += '(';
            marks += Marks(child);
            marks += ')';
        }
        return marks;
    }

    // The finished total, as the status line then shows it.
    std::wstring SettledStatus()
    {
        EXPECT_TRUE(window.SizeEngine().WaitForWorker(30000));
        window.Status().Update();
        return StatusText();
    }

    // A second folder on P:, so the work folder is never the drive's only
    // child (ticking an only child ticks the drive too).
    TempTree neighbour{L"P:\\"};
    TempTree work{L"P:\\"};
    Window window;
    CFolderTreeCtrl& tree = window.Tree();
    HWND status = nullptr;
    CStatic statusCtrl;
    std::wstring name;
    HTREEITEM workItem = nullptr;
};

// Reads the context menu while it is tracked, then closes it unchosen, or
// chooses an entry with the keys a user would press.
class MenuReader {
public:
    struct Entry {
        std::wstring text;
        UINT id;
        bool separator;
        bool greyed;
        bool checked;
    };

    template <class Fixture>
    static std::vector<Entry> Read(Fixture* test, const CFolderTreeCtrl& tree, POINT point)
    {
        return ReadOpenedBy(tree, [&] { test->Press(WM_RBUTTONDOWN, point); });
    }

    // Reads the menu that open() shows, while it is tracked; with keys, sends
    // those to it and lets the menu act on them, else closes it.
    template <class Open>
    static std::vector<Entry> ReadOpenedBy(const CFolderTreeCtrl&, Open open, std::vector<UINT> keys = {})
    {
        s_entries.clear();
        s_popupRect = RECT{};
        s_keys = std::move(keys);
        UINT_PTR timer = SetTimer(nullptr, 0, 50, &MenuReader::Tick);
        open();
        KillTimer(nullptr, timer);
        PumpMessages(); // the chosen command, posted as the menu closed
        return s_entries;
    }

    // Where the last menu read was shown, in screen coordinates.
    static RECT PopupRect() { return s_popupRect; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        // The popup window of this thread, not of another test's process.
        s_popup = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &MenuReader::FindPopup, 0);
        constexpr UINT kGetMenu = 0x01E1; // MN_GETHMENU
        HMENU menu = s_popup ? reinterpret_cast<HMENU>(SendMessageW(s_popup, kGetMenu, 0, 0)) : nullptr;
        if (!menu)
            return;
        s_entries.clear();
        for (int index = 0; index < GetMenuItemCount(menu); ++index) {
            wchar_t text[1000] = {};
            GetMenuStringW(menu, index, text, 1000, MF_BYPOSITION);
            UINT state = GetMenuState(menu, index, MF_BYPOSITION);
            // Only the line that counts the folders left out is greyed.
            const bool greyed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
            const bool checked = (state & MF_CHECKED) != 0;
            if (!(state & MF_SEPARATOR)) {
                // Only the sort's entry carries a check mark, while it is on.
                EXPECT_TRUE(!checked || std::wstring(text) == L"Sort by Size") << text;
                EXPECT_EQ(greyed, std::wstring(text).starts_with(L"\u2026 and ")) << text;
            }
            s_entries.push_back({text, GetMenuItemID(menu, index), (state & MF_SEPARATOR) != 0, greyed, checked});
        }
        if (s_keys.empty()) {
            EndMenu();
            return;
        }
        // The menu's own loop takes the keys of this thread's queue.
        for (UINT key : s_keys) {
            PostMessageW(s_popup, WM_KEYDOWN, key, 1);
            PostMessageW(s_popup, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        }
        s_keys.clear();
    }

    static BOOL CALLBACK FindPopup(HWND window, LPARAM)
    {
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (std::wstring(className) != L"#32768" || !IsWindowVisible(window))
            return TRUE;
        GetWindowRect(window, &s_popupRect);
        s_popup = window;
        return FALSE;
    }

    static inline std::vector<Entry> s_entries;
    static inline std::vector<UINT> s_keys;
    static inline RECT s_popupRect{};
    static inline HWND s_popup = nullptr;
};

// The text a menu entry shows: "&&" is a plain "&", a single "&" only marks
// the next character as the access key.
inline std::wstring ShownText(const std::wstring& entry)
{
    std::wstring shown;
    for (size_t index = 0; index < entry.size(); ++index) {
        if (entry[index] == L'&' && index + 1 < entry.size())
            ++index;
        shown += entry[index];
    }
    return shown;
}

inline std::vector<std::wstring> Texts(const std::vector<MenuReader::Entry>& entries)
{
    std::vector<std::wstring> texts;
    for (const auto& entry : entries)
        texts.push_back(entry.separator ? L"---" : entry.text);
    return texts;
}
