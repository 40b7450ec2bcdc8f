#include "tests/tree/control/TreeWindow.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Presses sent to a real tree-view control as the window manager sends them,
// on folders of the drives prefix's work drive P:.
namespace {

// work ─┬─ alpha ─┬─ inner ── deep
//       │         └─ other
//       ├─ beta
//       └─ gamma ── g1
class PressTest : public testing::Test {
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
        window.ShowStatusIn(&statusCtrl);
        tree.InitImageList();
        tree.InsertDrives();
        window.Tree().PopulateChildren(window.Find({L"P:"}));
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

    void Press(UINT message, POINT point)
    {
        tree.SendMessage(message, 0, MAKELPARAM(point.x, point.y));
        window.Paint();
    }
    void PressBox(HTREEITEM item) { Press(WM_LBUTTONDOWN, PartOf(item, TVHT_ONITEMSTATEICON)); }
    // A double-click as the window manager delivers it.
    void DoubleClick(POINT point)
    {
        for (UINT message : {UINT{WM_LBUTTONDOWN}, UINT{WM_LBUTTONUP}, UINT{WM_LBUTTONDBLCLK}, UINT{WM_LBUTTONUP}})
            tree.SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(point.x, point.y));
        window.Paint();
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
        window.Paint();
    }
    bool Expanded(HTREEITEM item) { return (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
    void Expand(HTREEITEM item)
    {
        Press(WM_LBUTTONDOWN, PartOf(item, TVHT_ONITEMLABEL));
        ASSERT_NE(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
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
    TreeWindow window;
    CFolderTreeCtrl& tree = window.Tree();
    HWND status = nullptr;
    CStatic statusCtrl;
    std::wstring name;
    HTREEITEM workItem = nullptr;
};

TEST_F(PressTest, BoxPressChecksThePopulatedSubtreeOnceAndMeasuresIt)
{
    PressBox(workItem);
    EXPECT_TRUE(tree.IsChecked(workItem));
    EXPECT_EQ(tree.GetSelectedItem(), workItem);
    // The press listed the folder first, so its children came in checked.
    EXPECT_EQ(Marks(), "C()C()C()");
    EXPECT_EQ(Selected(), std::vector<std::wstring>{work.Root()});
    EXPECT_TRUE(tree.IsBold(window.Find({L"P:"})));
    EXPECT_EQ(SettledStatus(), L"1 selected folder(s)   3.50 KB");

    PressBox(workItem);
    EXPECT_EQ(Marks(), "-()-()-()");
    EXPECT_FALSE(tree.IsBold(window.Find({L"P:"})));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(SettledStatus(), L"0 selected folder(s)   ");
}

// Reads the context menu while it is tracked, then closes it unchosen, or
// chooses an entry with the keys a user would press.
class MenuReader {
public:
    struct Entry {
        std::wstring text;
        UINT id;
        bool separator;
        bool greyed;
    };

    static std::vector<Entry> Read(PressTest* test, const CFolderTreeCtrl& tree, POINT point)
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
            if (!(state & MF_SEPARATOR)) {
                EXPECT_EQ(state & MF_CHECKED, 0u) << text;
                EXPECT_EQ(greyed, std::wstring(text).starts_with(L"\u2026 and ")) << text;
            }
            s_entries.push_back({text, GetMenuItemID(menu, index), (state & MF_SEPARATOR) != 0, greyed});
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

TEST_F(PressTest, LabelAndButtonPressesPopulateAndToggleTheExpansion)
{
    for (UINT part : {UINT{TVHT_ONITEMLABEL}, UINT{TVHT_ONITEMBUTTON}}) {
        Press(WM_LBUTTONDOWN, PartOf(workItem, TVHT_ONITEMLABEL)); // collapse or expand to a known start
        if (tree.GetItemState(workItem, TVIS_EXPANDED) & TVIS_EXPANDED)
            Press(WM_LBUTTONDOWN, PartOf(workItem, TVHT_ONITEMLABEL));
        ASSERT_EQ(tree.GetItemState(workItem, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        Press(WM_LBUTTONDOWN, PartOf(workItem, part));
        EXPECT_NE(tree.GetItemState(workItem, TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << part;
        EXPECT_NE(Item({L"alpha"}), nullptr);
        EXPECT_FALSE(tree.IsChecked(workItem)) << "a press beside the box must not tick";
        Press(WM_LBUTTONDOWN, PartOf(workItem, part));
        EXPECT_EQ(tree.GetItemState(workItem, TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << part;
    }
    EXPECT_EQ(StatusText(), L"0 selected folder(s)   ");
}

TEST_F(PressTest, PressBelowTheLastItemChangesNothing)
{
    // Only the drives are shown, however many folders other tests keep on P:.
    Press(WM_LBUTTONDOWN, PartOf(window.Find({L"P:"}), TVHT_ONITEMLABEL));
    ASSERT_FALSE(tree.GetItemState(window.Find({L"P:"}), TVIS_EXPANDED) & TVIS_EXPANDED);
    RECT client;
    GetClientRect(tree.GetSafeHwnd(), &client);
    HTREEITEM caret = tree.GetSelectedItem();
    std::wstring before = StatusText();
    Press(WM_LBUTTONDOWN, POINT{20, client.bottom - 3});
    EXPECT_TRUE(MenuReader::Read(this, tree, POINT{20, client.bottom - 3}).empty()) << "a menu was shown";
    EXPECT_EQ(tree.GetSelectedItem(), caret);
    EXPECT_EQ(StatusText(), before);
}

// The text a menu entry shows: "&&" is a plain "&", a single "&" only marks
// the next character as the access key.
std::wstring ShownText(const std::wstring& entry)
{
    std::wstring shown;
    for (size_t index = 0; index < entry.size(); ++index) {
        if (entry[index] == L'&' && index + 1 < entry.size())
            ++index;
        shown += entry[index];
    }
    return shown;
}

std::vector<std::wstring> Texts(const std::vector<MenuReader::Entry>& entries)
{
    std::vector<std::wstring> texts;
    for (const auto& entry : entries)
        texts.push_back(entry.separator ? L"---" : entry.text);
    return texts;
}

TEST_F(PressTest, MenuOfADriveOffersItsDiskAndSelect)
{
    auto entries = MenuReader::Read(this, tree, PartOf(window.Find({L"P:"}), TVHT_ONITEMLABEL));
    EXPECT_EQ(Texts(entries), (std::vector<std::wstring>{L"Display Disk P  ", L"---",
                                                           L"Select this folder and all SubFolder", L"---",
                                                           L"0 Subfolder Selected"}));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].id, ID_DISPLAY_FOLDER);
    EXPECT_EQ(entries[2].id, ID_SELECT_SUBTREE);
    EXPECT_EQ(entries[4].id, 0u);
    EXPECT_EQ(tree.GetSelectedItem(), window.Find({L"P:"}));
}

TEST_F(PressTest, MenuOfAnUncheckedFolderWithoutTicksBelow)
{
    auto entries = MenuReader::Read(this, tree, PartOf(workItem, TVHT_ONITEMLABEL));
    EXPECT_EQ(Texts(entries), (std::vector<std::wstring>{L"Display Folder " + name + L"   ", L"---",
                                                           L"Select this folder and all SubFolder", L"---",
                                                           L"0 Subfolder Selected"}));
    // The right press made it the caret and listed its children first.
    EXPECT_EQ(tree.GetSelectedItem(), workItem);
    EXPECT_NE(Item({L"alpha"}), nullptr);
    EXPECT_EQ(StatusText(), L"0 selected folder(s)   ");
}

TEST_F(PressTest, MenuOfACheckedFolderListsEveryCheckedDescendantDepthFirst)
{
    PressBox(workItem);
    Expand(workItem);
    tree.PopulateChildren(Item({L"alpha"}));
    tree.PopulateChildren(Item({L"alpha", L"inner"}));
    auto entries = MenuReader::Read(this, tree, PartOf(workItem, TVHT_ONITEMLABEL));
    std::wstring root = work.Root();
    EXPECT_EQ(Texts(entries),
              (std::vector<std::wstring>{L"Display Folder " + name + L"   ", L"---",
                                         L"Deselect this folder and all SubFolder", L"---", root + L"alpha\\",
                                         root + L"alpha\\inner\\", root + L"alpha\\inner\\deep\\",
                                         root + L"alpha\\other\\", root + L"beta\\", root + L"gamma\\"}));
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[2].id, ID_DESELECT_SUBTREE);
    EXPECT_EQ(entries[4].id, ID_SUBFOLDER_ENTRY);

    // A checked folder without subfolders lists none.
    auto beta = MenuReader::Read(this, tree, PartOf(Item({L"beta"}), TVHT_ONITEMLABEL));
    EXPECT_EQ(Texts(beta), (std::vector<std::wstring>{L"Display Folder beta   ", L"---",
                                                        L"Deselect this folder and all SubFolder", L"---",
                                                        L"0 Subfolder Selected"}));
}

// More ticked folders than the screen holds rows: the list stops where the
// menu would pass the work area, and a greyed last line counts the rest.
// A listed folder, chosen, becomes the caret and is scrolled into view.
TEST_F(PressTest, MenuListsWhatFitsTheScreenAndAListedFolderIsShownWhenChosen)
{
    constexpr size_t kTicked = 120; // over 768 pixels, the screen's height, at any row height
    wchar_t subfolder[32];
    work.Folder(L"many");
    for (size_t index = 0; index < kTicked; ++index) {
        swprintf(subfolder, 32, L"many\\f%03zu", index);
        work.Folder(subfolder);
    }
    Expand(workItem);
    HTREEITEM many = Item({L"many"});
    ASSERT_NE(many, nullptr);
    PressBox(many);
    tree.Expand(many, TVE_COLLAPSE);
    window.Paint();

    auto entries = MenuReader::Read(this, tree, PartOf(many, TVHT_ONITEMLABEL));
    ASSERT_GT(entries.size(), 6u);
    const size_t listed = entries.size() - 5;
    EXPECT_LT(listed, kTicked);
    for (size_t index = 0; index < listed; ++index) {
        swprintf(subfolder, 32, L"many\\f%03zu\\", index);
        EXPECT_EQ(entries[4 + index].text, work.Root() + subfolder);
        EXPECT_EQ(entries[4 + index].id, ID_SUBFOLDER_ENTRY);
    }
    EXPECT_EQ(entries.back().text, L"\u2026 and " + std::to_wstring(kTicked - listed) + L" more");
    EXPECT_TRUE(entries.back().greyed);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(tree.GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT shown = MenuReader::PopupRect();
    EXPECT_LE(shown.bottom - shown.top, monitor.rcWork.bottom - monitor.rcWork.top);

    // Down to the last listed folder (past the first entry, Deselect and the
    // separators), then Return.
    std::vector<UINT> keys(2 + listed, VK_DOWN);
    keys.push_back(VK_RETURN);
    MenuReader::ReadOpenedBy(tree, [&] { Press(WM_RBUTTONDOWN, PartOf(many, TVHT_ONITEMLABEL)); }, keys);
    window.Paint();
    swprintf(subfolder, 32, L"f%03zu", listed - 1);
    HTREEITEM chosen = Item({L"many", subfolder});
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), chosen);
    RECT row{}, client{};
    EXPECT_TRUE(tree.GetItemRect(chosen, &row, true));
    GetClientRect(tree.GetSafeHwnd(), &client);
    EXPECT_GE(row.top, client.top);
    EXPECT_LE(row.bottom, client.bottom) << "the chosen folder was not scrolled into view";
    EXPECT_TRUE(tree.IsChecked(chosen)) << "choosing a listed folder changed its marks";
}

TEST_F(PressTest, MenuListsATickTwoLevelsDownBelowAnUntickedFolder)
{
    Expand(workItem);
    Expand(Item({L"alpha"}));
    PressBox(Item({L"alpha", L"inner"}));
    ASSERT_FALSE(tree.IsChecked(Item({L"alpha"})));
    auto entries = MenuReader::Read(this, tree, PartOf(workItem, TVHT_ONITEMLABEL));
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[2].text, L"Select this folder and all SubFolder");
    // inner and the deep folder below it, which the press listed; alpha is
    // bold but not ticked, and is not listed.
    EXPECT_EQ(entries[4].text, work.Root() + L"alpha\\inner\\");
    EXPECT_EQ(entries[5].text, work.Root() + L"alpha\\inner\\deep\\");
}

// A name too long for the label's 100 characters is shortened at a whole
// character and marked as cut.
TEST_F(PressTest, LongFolderNameGivesAShortenedLabel)
{
    // A character outside the BMP (two code units) straddles the cut after 78.
    std::wstring longName = std::wstring(77, L'n') + L"\xD83D\xDE00" + std::wstring(10, L'z');
    HTREEITEM item = AddItem(tree, workItem, longName.c_str());
    Expand(workItem);
    auto entries = MenuReader::Read(this, tree, PartOf(item, TVHT_ONITEMLABEL));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].text, L"Display Folder " + std::wstring(77, L'n') + L"...   ");
    EXPECT_LE(entries[0].text.size(), 99u);
}

LRESULT CALLBACK CountSetText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR count)
{
    if (message == WM_SETTEXT)
        ++*reinterpret_cast<int*>(count);
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(PressTest, StatusLineIsHandedOnlyAChangedText)
{
    int setTexts = 0;
    ASSERT_TRUE(SetWindowSubclass(status, CountSetText, 7, reinterpret_cast<DWORD_PTR>(&setTexts)));
    // The earlier presses already showed the empty selection.
    ASSERT_EQ(StatusText(), L"0 selected folder(s)   ");
    window.Status().Update();
    window.Status().Update();
    EXPECT_EQ(setTexts, 0);
    PressBox(workItem);
    EXPECT_EQ(SettledStatus(), L"1 selected folder(s)   3.50 KB");
    int afterTick = setTexts;
    EXPECT_GE(afterTick, 1);
    EXPECT_LE(afterTick, 2); // the count, then the finished total if the walk was still going
    window.Status().Update();
    window.Status().Update();
    EXPECT_EQ(setTexts, afterTick);
    RemoveWindowSubclass(status, CountSetText, 7);
}

struct Snapshot {
    std::string marks;
    std::vector<std::wstring> selected;
    std::wstring status;
    std::vector<std::wstring> cached;
    bool operator==(const Snapshot&) const = default;
};

// Everything a change of the selection leaves behind, to compare two ways of
// making the same change.
Snapshot TakeSnapshot(PressTest& test);

TEST_F(PressTest, SelectAndDeselectCommandsActAsABoxPress)
{
    Expand(workItem);
    HTREEITEM alpha = Item({L"alpha"});
    auto snapshot = [&] { return TakeSnapshot(*this); };

    PressBox(alpha);
    Snapshot byBox = snapshot();
    PressBox(alpha);
    Snapshot uncheckedByBox = snapshot();

    tree.SelectItem(alpha);
    tree.SendMessage(WM_COMMAND, ID_SELECT_SUBTREE, 0);
    EXPECT_EQ(snapshot(), byBox);
    EXPECT_EQ(byBox.status, L"1 selected folder(s)   0.98 KB");
    tree.SendMessage(WM_COMMAND, ID_DESELECT_SUBTREE, 0);
    EXPECT_EQ(snapshot(), uncheckedByBox);
}


TEST_F(PressTest, SpaceOnTheCaretItemIsTheSameChangeAsAPressOnItsBox)
{
    Expand(workItem);
    HTREEITEM alpha = Item({L"alpha"});
    PressBox(alpha);
    Snapshot byBox = TakeSnapshot(*this);
    PressBox(alpha);
    Snapshot clearedByBox = TakeSnapshot(*this);

    tree.SelectItem(alpha);
    Key(VK_SPACE);
    Snapshot bySpace = TakeSnapshot(*this);
    EXPECT_EQ(bySpace, byBox);
    EXPECT_EQ(bySpace.status, L"1 selected folder(s)   0.98 KB");
    EXPECT_TRUE(tree.IsBold(window.Find({L"P:"})));
    // A held key's repeats change nothing more.
    Key(VK_SPACE, true);
    EXPECT_EQ(TakeSnapshot(*this), byBox);
    Key(VK_SPACE);
    EXPECT_EQ(TakeSnapshot(*this), clearedByBox);
    EXPECT_FALSE(tree.IsBold(window.Find({L"P:"})));
}

TEST_F(PressTest, DoubleClickOnABoxTogglesTwiceAndLeavesMarksAndTotalInAgreement)
{
    Expand(workItem);
    HTREEITEM beta = Item({L"beta"});
    Snapshot before = TakeSnapshot(*this);
    DoubleClick(PartOf(beta, TVHT_ONITEMSTATEICON));
    EXPECT_EQ(TakeSnapshot(*this), before);
    EXPECT_FALSE(tree.IsChecked(beta));
    EXPECT_FALSE(tree.IsBold(beta));

    PressBox(beta);
    Snapshot ticked = TakeSnapshot(*this);
    EXPECT_EQ(ticked.status, L"1 selected folder(s)   0.52 KB");
    DoubleClick(PartOf(beta, TVHT_ONITEMSTATEICON));
    EXPECT_EQ(TakeSnapshot(*this), ticked);
    EXPECT_TRUE(tree.IsChecked(beta));
}

TEST_F(PressTest, DoubleClickOnALabelOrButtonLeavesTheFolderOpenAndListed)
{
    Expand(workItem);
    HTREEITEM alpha = Item({L"alpha"});
    for (UINT part : {UINT{TVHT_ONITEMLABEL}, UINT{TVHT_ONITEMBUTTON}}) {
        for (bool openBefore : {false, true}) {
            if (Expanded(alpha) != openBefore)
                Press(WM_LBUTTONDOWN, PartOf(alpha, TVHT_ONITEMLABEL));
            ASSERT_EQ(Expanded(alpha), openBefore);
            DoubleClick(PartOf(alpha, part));
            EXPECT_TRUE(Expanded(alpha)) << part << " open before: " << openBefore;
            EXPECT_NE(Item({L"alpha", L"inner"}), nullptr);
            EXPECT_FALSE(tree.IsChecked(alpha));
        }
    }
    EXPECT_TRUE(Selected().empty());
}

TEST_F(PressTest, KeyboardExpansionListsTheFolderFirst)
{
    Expand(workItem);
    HTREEITEM alpha = Item({L"alpha"});
    ASSERT_TRUE(window.ChildTexts(alpha).empty()) << "alpha is listed only when it opens";
    tree.SelectItem(alpha);
    Key(VK_RIGHT);
    EXPECT_TRUE(Expanded(alpha));
    EXPECT_EQ(Sorted(window.ChildTexts(alpha)), (std::vector<std::wstring>{L"inner", L"other"}));
    EXPECT_EQ(tree.GetItemChildrenFlag(Item({L"alpha", L"inner"})), 1);
    EXPECT_EQ(tree.GetItemChildrenFlag(Item({L"alpha", L"other"})), 0);

    // The keypad's plus opens a folder the same way, ticked children coming in ticked.
    HTREEITEM gamma = Item({L"gamma"});
    PressBox(gamma);
    tree.SelectItem(gamma);
    Key(VK_ADD);
    EXPECT_TRUE(Expanded(gamma));
    ASSERT_NE(Item({L"gamma", L"g1"}), nullptr);
    EXPECT_TRUE(tree.IsChecked(Item({L"gamma", L"g1"})));
    EXPECT_TRUE(tree.IsBold(Item({L"gamma", L"g1"})));
}

TEST_F(PressTest, StarOpensOneLevelOnly)
{
    HTREEITEM drive = window.Find({L"P:"});
    Press(WM_LBUTTONDOWN, PartOf(drive, TVHT_ONITEMLABEL)); // collapse
    ASSERT_FALSE(Expanded(drive));
    tree.SelectItem(drive);
    Key(VK_MULTIPLY);
    EXPECT_TRUE(Expanded(drive));
    EXPECT_FALSE(Expanded(workItem));
    EXPECT_TRUE(window.ChildTexts(workItem).empty()) << "the folders below the drive's first level stay unlisted";
}

TEST_F(PressTest, KeyboardMenuIsTheCaretItemsMenuAtTheItem)
{
    Expand(workItem);
    PressBox(Item({L"beta"}));
    auto byMouse = MenuReader::Read(this, tree, PartOf(workItem, TVHT_ONITEMLABEL));
    auto shiftF10 = [&] {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        PostMessageW(tree.GetSafeHwnd(), WM_SYSKEYDOWN, VK_F10, 1);
        PumpMessages();
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    };
    auto menuKey = [&] { Key(VK_APPS); };
    auto request = [&] { tree.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1)); };
    for (const std::function<void()>& open : {std::function<void()>(shiftF10), std::function<void()>(menuKey),
                                              std::function<void()>(request)}) {
        tree.SelectItem(workItem);
        auto byKeyboard = MenuReader::ReadOpenedBy(tree, open);
        EXPECT_EQ(Texts(byKeyboard), Texts(byMouse));
        ASSERT_EQ(byKeyboard.size(), 5u);
        EXPECT_EQ(byKeyboard[4].text, work.Root() + L"beta\\");
        EXPECT_EQ(tree.GetSelectedItem(), workItem);

        RECT label, frame;
        ASSERT_TRUE(tree.GetItemRect(workItem, &label, true));
        tree.GetWindowRect(&frame);
        RECT popup = MenuReader::PopupRect();
        EXPECT_EQ(popup.left, frame.left + label.left);
        EXPECT_EQ(popup.top, frame.top + label.bottom);
    }

    // A request from the mouse, which follows a right press, opens nothing more.
    auto fromMouse = MenuReader::ReadOpenedBy(tree, [&] { tree.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(50, 50)); });
    EXPECT_TRUE(fromMouse.empty());
}

TEST_F(PressTest, RightAfterAnUntickTheStatusShowsNoSize)
{
    Expand(workItem);
    HTREEITEM beta = Item({L"beta"});
    PressBox(beta);
    ASSERT_EQ(SettledStatus(), L"1 selected folder(s)   0.52 KB");
    PressBox(beta);
    EXPECT_EQ(StatusText(), L"0 selected folder(s)   ");
}

TEST_F(PressTest, MenuEntriesShowAnAmpersandAsItIs)
{
    work.Folder(L"A&B");
    work.Folder(L"A&B\\&x");
    Expand(workItem);
    HTREEITEM named = Item({L"A&B"});
    ASSERT_NE(named, nullptr);
    PressBox(named);
    Press(WM_LBUTTONDOWN, PartOf(named, TVHT_ONITEMLABEL));
    auto own = MenuReader::Read(this, tree, PartOf(named, TVHT_ONITEMLABEL));
    ASSERT_EQ(own.size(), 5u);
    EXPECT_EQ(ShownText(own[0].text), L"Display Folder A&B   ");
    EXPECT_EQ(ShownText(own[4].text), work.Root() + L"A&B\\&x\\");
    auto above = MenuReader::Read(this, tree, PartOf(workItem, TVHT_ONITEMLABEL));
    ASSERT_GE(above.size(), 6u);
    EXPECT_EQ(ShownText(above[4].text), work.Root() + L"A&B\\");
}

// A name cannot disguise itself ("photo<U+202E>gpj.exe" would read
// "photoexe.jpg"):
// its bidirectional and control characters show as escapes in the tree and
// the menu, while its path keeps them and still counts the folder.
TEST_F(PressTest, NamesShowTheirControlCharactersEscapedInTheTreeAndTheMenu)
{
    struct Name {
        std::wstring raw;
        std::wstring shown;
    };
    const Name names[] = {
        {L"photo\x202Egpj.exe", L"photo<U+202E>gpj.exe"},
        {L"x\x2066y", L"x<U+2066>y"},
        {L"nel\x0085", L"nel<U+0085>"},
    };
    // Made by the test harness. A folder name with a tab can't be opened
    // under Wine, so it never gets an item; N:'s label shows one instead
    // (the drive tests).
    HTREEITEM odd = window.Find({L"P:", L"odd-names"});
    ASSERT_NE(odd, nullptr) << "the harness's P:\\odd-names is missing";
    Expand(odd);
    for (const Name& folder : names) {
        HTREEITEM item = window.Find({L"P:", L"odd-names", folder.shown.c_str()});
        ASSERT_NE(item, nullptr) << folder.shown;
        PathBuffer path;
        ASSERT_TRUE(tree.GetItemPath(item, path));
        EXPECT_EQ(std::wstring(path), L"P:\\odd-names\\" + folder.raw + L"\\") << folder.shown;
        PressBox(item);
        EXPECT_EQ(SettledStatus(), L"1 selected folder(s)   1.00 KB") << folder.shown;
        auto own = MenuReader::Read(this, tree, PartOf(item, TVHT_ONITEMLABEL));
        ASSERT_GE(own.size(), 1u);
        EXPECT_EQ(ShownText(own[0].text), L"Display Folder " + folder.shown + L"   ");
        auto above = MenuReader::Read(this, tree, PartOf(odd, TVHT_ONITEMLABEL));
        ASSERT_EQ(above.size(), 5u) << folder.shown;
        EXPECT_EQ(ShownText(above[4].text), L"P:\\odd-names\\" + folder.shown + L"\\");
        PressBox(item);
    }
}

// What the platform would report before the control flips a box by itself.
TEST_F(PressTest, ACheckMarkTheControlChangesByItselfIsRefusedAndMadeAsABoxPress)
{
    Expand(workItem);
    HTREEITEM beta = Item({L"beta"});
    PressBox(beta);
    Snapshot byBox = TakeSnapshot(*this);
    PressBox(beta);

    NMTVITEMCHANGE change{};
    change.hdr = NMHDR{tree.GetSafeHwnd(), 1000, static_cast<UINT>(TVN_ITEMCHANGINGW)};
    change.uChanged = TVIF_STATE;
    change.hItem = beta;
    change.uStateOld = INDEXTOSTATEIMAGEMASK(1);
    change.uStateNew = INDEXTOSTATEIMAGEMASK(1) | TVIS_BOLD;
    EXPECT_EQ(SendMessageW(window.Frame(), WM_NOTIFY, 1000, reinterpret_cast<LPARAM>(&change)), FALSE)
        << "a change that leaves the box as it is passes";
    change.uStateNew = INDEXTOSTATEIMAGEMASK(2);
    EXPECT_EQ(SendMessageW(window.Frame(), WM_NOTIFY, 1000, reinterpret_cast<LPARAM>(&change)), TRUE);
    PumpMessages();
    EXPECT_EQ(TakeSnapshot(*this), byBox);
}

Snapshot TakeSnapshot(PressTest& test)
{
    Snapshot shot{test.Marks(), test.Selected(), test.SettledStatus(), {}};
    for (const SizeEntry& entry : test.window.SizeEngine().GetEntries())
        shot.cached.emplace_back(entry.path.GetString());
    return shot;
}

} // namespace
