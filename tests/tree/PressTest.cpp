/*
 * Drives the folder tree through mouse messages and menu commands, and checks the marks,
 * expansion, status line and context menu that result. The fixture makes real folders on P:,
 * attaches a status control to the tree and expands the drive, so that tests start with the work
 * folder's row on show. Helpers find an item by its texts, look for a point on its row by hit
 * testing and send the press there synchronously. Sizes are measured by a worker, so a test that
 * wants the total waits for it and then refreshes the line. Context menus are read from a timer
 * while they are open, since the press that opens one doesn't return until it closes.
 */
#include "TreeWindow.h"

#include "../size/TempTree.h"

#include <gtest/gtest.h>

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
        // The sizes add up to 1000 + 536 + 2048 = 3584 bytes, which is the 3.50 KB expected for
        // the whole work folder. alpha alone holds 1000 bytes, shown as 0.98 KB.
        work.File(L"alpha\\inner\\deep\\d.bin", 1000);
        work.File(L"beta\\b.bin", 536);
        work.File(L"gamma\\g1\\g.bin", 2048);
        status = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 5, 450, 370, 20, window.Frame(), nullptr,
                                 nullptr, nullptr);
        statusCtrl.SubclassWindow(status);
        tree.SetStatusControl(&statusCtrl);
        tree.InitImageList();
        tree.InsertDrives();
        window.Tree().PopulateChildren(window.Find({L"P:"}));
        // Drops the leading "P:\" and the final backslash: from "P:\ab\", six characters long, it
        // takes two from index 3, "ab".
        name = work.Root().substr(3, work.Root().size() - 4);
        Expand(window.Find({L"P:"}));
        workItem = Item({});
        // A fatal failure during set-up makes the framework skip the test body, so tests can use
        // workItem without checking it.
        ASSERT_NE(workItem, nullptr);
    }

    // Finds an item by the texts on the way down from the work folder; an empty list gives the
    // work folder itself. It searches what the tree holds now, so a folder on disk whose parent
    // hasn't been listed yet gives null.
    HTREEITEM Item(std::initializer_list<const wchar_t*> below)
    {
        std::vector<const wchar_t*> texts{L"P:", name.c_str()};
        texts.insert(texts.end(), below);
        HTREEITEM parent = TVI_ROOT, found = nullptr;
        for (const wchar_t* text : texts) {
            found = nullptr;
            for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
                if (tree.GetItemText(child) == text)
                    found = child;
            if (!found)
                return nullptr;
            parent = found;
        }
        return found;
    }

    // A point on the item's row where the hit test reports this part.
    POINT PartOf(HTREEITEM item, UINT part)
    {
        window.Paint();
        RECT text;
        EXPECT_TRUE(tree.GetItemRect(item, &text, true)) << "item not shown";
        POINT point{0, (text.top + text.bottom) / 2};
        if (part == TVHT_ONITEMLABEL) {
            point.x = (text.left + text.right) / 2;
            return point;
        }
        // The button and the state icon lie left of the label, so the row is tried pixel by pixel
        // up to the label's edge. Asking the control avoids relying on indents or image widths. A
        // part that isn't there fails the test but still returns a point.
        for (point.x = 0; point.x < text.left; ++point.x) {
            UINT flags = 0;
            if (tree.HitTest(point, &flags) == item && (flags & part))
                return point;
        }
        ADD_FAILURE() << "no such part on the item's row";
        return point;
    }

    // SendMessage returns after the control has handled the press, so its effects can be checked
    // at once. The point is in the tree's client coordinates, and no button-up follows.
    void Press(UINT message, POINT point)
    {
        tree.SendMessage(message, 0, MAKELPARAM(point.x, point.y));
        window.Paint();
    }
    void PressBox(HTREEITEM item) { Press(WM_LBUTTONDOWN, PartOf(item, TVHT_ONITEMSTATEICON)); }
    // A label press toggles, so the item must be collapsed beforehand: on an expanded one this
    // would collapse it and fail the assertion. The item's own row must be on show as well.
    void Expand(HTREEITEM item)
    {
        Press(WM_LBUTTONDOWN, PartOf(item, TVHT_ONITEMLABEL));
        ASSERT_NE(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    }

    std::wstring StatusText() { return statusCtrl.GetWindowText().GetString(); }

    // Reads the paths without asking for a collection first, so a test using it also checks that
    // the press or command did the collecting.
    std::vector<std::wstring> Selected()
    {
        std::vector<std::wstring> paths;
        for (const CString& path : tree.GetSelectedPaths())
            paths.emplace_back(path.GetString());
        return paths;
    }

    // Marks of every item below the work folder, depth first: C, B, c or -.
    std::string Marks(HTREEITEM item = nullptr)
    {
        // The brackets hold the marks of an item's own children and so keep the levels apart:
        // "C(C())" is a checked folder with a checked child, "C()C()" two checked siblings.
        // Unlisted children don't appear, so the string also shows how far the tree has been
        // filled.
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
        // The worker must finish before the refresh, or the line could still show a partial
        // figure.
        EXPECT_TRUE(tree.GetSizeEngine().WaitForWorker(30000));
        tree.UpdateStatusText();
        return StatusText();
    }

    // Declared before the window so that the folders exist first and are removed only after the
    // window is gone; members are destroyed in reverse order.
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

    // The same press on a ticked box clears it and the children below.
    PressBox(workItem);
    EXPECT_EQ(Marks(), "-()-()-()");
    EXPECT_FALSE(tree.IsBold(window.Find({L"P:"})));
    EXPECT_TRUE(Selected().empty());
    // With nothing selected the line ends after its three spaces, without a figure.
    EXPECT_EQ(SettledStatus(), L"0 selected folder(s)   ");
}

TEST_F(PressTest, LabelAndButtonPressesPopulateAndToggleTheExpansion)
{
    for (UINT part : {UINT{TVHT_ONITEMLABEL}, UINT{TVHT_ONITEMBUTTON}}) {
        Press(WM_LBUTTONDOWN, PartOf(workItem, TVHT_ONITEMLABEL)); // collapse or expand to a known start
        // If the first press expanded the item, a second collapses it, so both rounds start
        // collapsed whatever came before. The part under test then has to expand it once and
        // collapse it once.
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
    RECT client;
    GetClientRect(tree.GetSafeHwnd(), &client);
    HTREEITEM caret = tree.GetSelectedItem();
    std::wstring before = StatusText();
    // Three pixels above the bottom edge is empty space as long as the rows don't fill the
    // control. The right button is tried too, as it must neither move the caret nor leave a menu.
    for (UINT message : {UINT{WM_LBUTTONDOWN}, UINT{WM_RBUTTONDOWN}})
        Press(message, POINT{20, client.bottom - 3});
    EXPECT_EQ(tree.GetSelectedItem(), caret);
    EXPECT_EQ(StatusText(), before);
    EXPECT_EQ(tree.GetContextMenu(), nullptr);
}

// Reads the context menu while it is tracked, then closes it unchosen.
class MenuReader {
public:
    struct Entry {
        std::wstring text;
        UINT id;
        bool separator;
    };

    // Opens the menu with a right press and returns what Tick saw in it. The menu's own message
    // loop runs inside Press and dispatches the timer, so Tick has to close the menu for Press to
    // return. With no window given, SetTimer picks the identifier itself, and KillTimer needs that
    // returned value. If no menu opens, the list comes back empty.
    static std::vector<Entry> Read(PressTest* test, const CFolderTreeCtrl& tree, POINT point)
    {
        s_tree = &tree;
        s_entries.clear();
        UINT_PTR timer = SetTimer(nullptr, 0, 50, &MenuReader::Tick);
        test->Press(WM_RBUTTONDOWN, point);
        KillTimer(nullptr, timer);
        return s_entries;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HMENU menu = s_tree->GetContextMenu();
        if (!menu)
            return;
        // The timer repeats every 50 ms and may fire again before the menu is gone; without this
        // the entries would be listed twice.
        s_entries.clear();
        for (int index = 0; index < GetMenuItemCount(menu); ++index) {
            wchar_t text[1000] = {};
            GetMenuStringW(menu, index, text, 1000, MF_BYPOSITION);
            UINT state = GetMenuState(menu, index, MF_BYPOSITION);
            // Separators are left out of the check, since entries that can be chosen or read must
            // be neither greyed, disabled nor ticked.
            if (!(state & MF_SEPARATOR)) {
                EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED | MF_CHECKED), 0u) << text;
            }
            s_entries.push_back({text, GetMenuItemID(menu, index), (state & MF_SEPARATOR) != 0});
        }
        // Ends the menu of the calling thread, which is the one tracking it, without choosing an
        // entry, so no command runs.
        EndMenu();
    }

    // A timer procedure gets no context pointer, so the tree and the result pass through statics.
    // Read sets both before the timer starts.
    static inline const CFolderTreeCtrl* s_tree = nullptr;
    static inline std::vector<Entry> s_entries;
};

// Writes a separator as "---", so that one comparison covers the texts, their order and the
// grouping.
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
    // The count line carries identifier 0, so it stands for no command.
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
    // These listings happen below a checked folder, so the new items come in checked and join the
    // menu although their rows were never expanded. gamma isn't listed here, which is why its
    // subfolder g1 is missing from the expected texts.
    tree.PopulateChildren(Item({L"alpha"}));
    tree.PopulateChildren(Item({L"alpha", L"inner"}));
    auto entries = MenuReader::Read(this, tree, PartOf(workItem, TVHT_ONITEMLABEL));
    std::wstring root = work.Root();
    EXPECT_EQ(Texts(entries),
              (std::vector<std::wstring>{L"Display Folder " + name + L"   ", L"---",
                                         L"Deselect this folder and all SubFolder", L"---", root + L"alpha\\",
                                         root + L"alpha\\inner\\", root + L"alpha\\inner\\deep\\",
                                         root + L"alpha\\other\\", root + L"beta\\", root + L"gamma\\"}));
    // Two commands and two separators make four entries, followed by the six checked descendants.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[2].id, ID_DESELECT_SUBTREE);
    EXPECT_EQ(entries[4].id, ID_SUBFOLDER_ENTRY);

    // A checked folder without subfolders lists none.
    auto beta = MenuReader::Read(this, tree, PartOf(Item({L"beta"}), TVHT_ONITEMLABEL));
    EXPECT_EQ(Texts(beta), (std::vector<std::wstring>{L"Display Folder beta   ", L"---",
                                                        L"Deselect this folder and all SubFolder", L"---",
                                                        L"0 Subfolder Selected"}));
}

TEST_F(PressTest, MenuListsATickTwoLevelsDownBelowAnUntickedFolder)
{
    Expand(workItem);
    Expand(Item({L"alpha"}));
    PressBox(Item({L"alpha", L"inner"}));
    // alpha stays unticked because its other child, called other, is still unchecked.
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
    // The item is added to the tree alone, with no folder on disk. "Display Folder " takes 15
    // characters, and 78 of the name, three dots and three spaces would make 99, which leaves one
    // of the 100 for the terminator. A cut after 78 would keep half of the surrogate pair, so 77
    // remain and the label has 98.
    HTREEITEM item = AddItem(tree, workItem, longName.c_str());
    Expand(workItem);
    auto entries = MenuReader::Read(this, tree, PartOf(item, TVHT_ONITEMLABEL));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].text, L"Display Folder " + std::wstring(77, L'n') + L"...   ");
    EXPECT_LE(entries[0].text.size(), 99u);
}

// Counts the texts set on the window it is attached to and passes each message on, so the control
// still works as usual. The last parameter carries the address of the caller's counter.
LRESULT CALLBACK CountSetText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR count)
{
    if (message == WM_SETTEXT)
        ++*reinterpret_cast<int*>(count);
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(PressTest, StatusLineIsHandedOnlyAChangedText)
{
    int setTexts = 0;
    // The procedure and the number 7 together identify this subclass, and its removal must name
    // the same pair.
    ASSERT_TRUE(SetWindowSubclass(status, CountSetText, 7, reinterpret_cast<DWORD_PTR>(&setTexts)));
    // The earlier presses already showed the empty selection.
    ASSERT_EQ(StatusText(), L"0 selected folder(s)   ");
    tree.UpdateStatusText();
    tree.UpdateStatusText();
    EXPECT_EQ(setTexts, 0);
    PressBox(workItem);
    EXPECT_EQ(SettledStatus(), L"1 selected folder(s)   3.50 KB");
    int afterTick = setTexts;
    EXPECT_GE(afterTick, 1);
    EXPECT_LE(afterTick, 2); // the count, then the finished total if the walk was still going
    tree.UpdateStatusText();
    tree.UpdateStatusText();
    EXPECT_EQ(setTexts, afterTick);
    // The status window outlives setTexts, so the counter is detached before its address goes out
    // of use.
    RemoveWindowSubclass(status, CountSetText, 7);
}

// What a change of selection leaves behind, gathered so that two ways of making it can be compared
// whole. The defaulted comparison covers the order of the selected and cached paths too.
struct Snapshot {
    std::string marks;
    std::vector<std::wstring> selected;
    std::wstring status;
    std::vector<std::wstring> cached;
    bool operator==(const Snapshot&) const = default;
};

TEST_F(PressTest, SelectAndDeselectCommandsActAsABoxPress)
{
    Expand(workItem);
    HTREEITEM alpha = Item({L"alpha"});
    auto snapshot = [&] {
        // Braced initialisers run from left to right, and SettledStatus waits for the worker, so
        // the entries read below are those of a finished run.
        Snapshot shot{Marks(), Selected(), SettledStatus(), {}};
        for (const SizeEntry& entry : tree.GetSizeEngine().GetEntries())
            shot.cached.emplace_back(entry.path.GetString());
        return shot;
    };

    // The first press records the ticked state and the second the unticked one, which also returns
    // the tree to where the commands start.
    PressBox(alpha);
    Snapshot byBox = snapshot();
    PressBox(alpha);
    Snapshot uncheckedByBox = snapshot();

    // The command message names no folder, so alpha is made the caret first.
    tree.SelectItem(alpha);
    tree.SendMessage(WM_COMMAND, ID_SELECT_SUBTREE, 0);
    // The cached paths must match as well, so ticking alpha a second time may not add entries to
    // those of the first run.
    EXPECT_EQ(snapshot(), byBox);
    EXPECT_EQ(byBox.status, L"1 selected folder(s)   0.98 KB");
    tree.SendMessage(WM_COMMAND, ID_DESELECT_SUBTREE, 0);
    EXPECT_EQ(snapshot(), uncheckedByBox);
}

} // namespace
