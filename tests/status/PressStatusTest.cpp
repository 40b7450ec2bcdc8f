#include "tests/status/MeasuredTreeWindow.h"
#include "tests/tree/control/PressFixture.h"

// Presses, menus and keys on the tree, with the selection measured: what the
// status line shows after each, and that two ways of making one change leave
// the same marks, selection, line and cache.
namespace {

using PressStatusTest = PressFixture<MeasuredTreeWindow>;

LRESULT CALLBACK CountSetText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR count)
{
    if (message == WM_SETTEXT)
        ++*reinterpret_cast<int*>(count);
    return DefSubclassProc(window, message, wParam, lParam);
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
Snapshot TakeSnapshot(PressStatusTest& test);

TEST_F(PressStatusTest, BoxPressChecksThePopulatedSubtreeOnceAndMeasuresIt)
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

TEST_F(PressStatusTest, LabelAndButtonPressesPopulateAndToggleTheExpansion)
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

TEST_F(PressStatusTest, PressBelowTheLastItemChangesNothing)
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

TEST_F(PressStatusTest, MenuOfAnUncheckedFolderWithoutTicksBelow)
{
    auto entries = MenuReader::Read(this, tree, PartOf(workItem, TVHT_ONITEMLABEL));
    EXPECT_EQ(Texts(entries), (std::vector<std::wstring>{L"Display Folder " + name + L"   ", L"---",
                                                           L"Select this folder and all SubFolder",
                                                           L"Copy Sizes\tCtrl+Shift+C", L"Sort by Size", L"---",
                                                           L"0 Subfolder Selected"}));
    // The right press made it the caret and listed its children first.
    EXPECT_EQ(tree.GetSelectedItem(), workItem);
    EXPECT_NE(Item({L"alpha"}), nullptr);
    EXPECT_EQ(StatusText(), L"0 selected folder(s)   ");
}

TEST_F(PressStatusTest, StatusLineIsHandedOnlyAChangedText)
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

TEST_F(PressStatusTest, SelectAndDeselectCommandsActAsABoxPress)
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

TEST_F(PressStatusTest, SpaceOnTheCaretItemIsTheSameChangeAsAPressOnItsBox)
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

TEST_F(PressStatusTest, DoubleClickOnABoxTogglesTwiceAndLeavesMarksAndTotalInAgreement)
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

TEST_F(PressStatusTest, RightAfterAnUntickTheStatusShowsNoSize)
{
    Expand(workItem);
    HTREEITEM beta = Item({L"beta"});
    PressBox(beta);
    ASSERT_EQ(SettledStatus(), L"1 selected folder(s)   0.52 KB");
    PressBox(beta);
    EXPECT_EQ(StatusText(), L"0 selected folder(s)   ");
}

// A name cannot disguise itself ("photo<U+202E>gpj.exe" would read
// "photoexe.jpg"):
// its bidirectional and control characters show as escapes in the tree and
// the menu, while its path keeps them and still counts the folder.
TEST_F(PressStatusTest, NamesShowTheirControlCharactersEscapedInTheTreeAndTheMenu)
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
        ASSERT_EQ(above.size(), 7u) << folder.shown;
        EXPECT_EQ(ShownText(above[6].text), L"P:\\odd-names\\" + folder.shown + L"\\");
        PressBox(item);
    }
}

// What the platform would report before the control flips a box by itself.
TEST_F(PressStatusTest, ACheckMarkTheControlChangesByItselfIsRefusedAndMadeAsABoxPress)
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

Snapshot TakeSnapshot(PressStatusTest& test)
{
    Snapshot shot{test.Marks(), test.Selected(), test.SettledStatus(), {}};
    for (const CString& path : test.window.SizeEngine().Folders())
        shot.cached.emplace_back(path.GetString());
    return shot;
}

} // namespace
