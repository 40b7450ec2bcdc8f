#include "tests/tree/control/PressFixture.h"

#include "framework/FolderAccess.h"

// Presses, menus and keys on the tree alone: what the marks, the items and
// the menus show.
namespace {

using PressTest = PressFixture<TreeWindow>;

TEST_F(PressTest, MenuOfADriveOffersItsDiskAndSelect)
{
    auto entries = MenuReader::Read(this, tree, PartOf(window.Find({L"P:"}), TVHT_ONITEMLABEL));
    EXPECT_EQ(Texts(entries), (std::vector<std::wstring>{L"Display Disk P  ", L"---",
                                                           L"Select this folder and all SubFolder",
                                                           L"Copy Sizes\tCtrl+Shift+C", L"Sort by Size", L"---",
                                                           L"0 Subfolder Selected"}));
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].id, ID_DISPLAY_FOLDER);
    EXPECT_EQ(entries[2].id, ID_SELECT_SUBTREE);
    EXPECT_EQ(entries[3].id, ID_COPY_SIZES);
    EXPECT_EQ(entries[6].id, 0u);
    EXPECT_EQ(tree.GetSelectedItem(), window.Find({L"P:"}));
}

TEST_F(PressTest, MenuOfACheckedFolderListsEveryCheckedDescendantDepthFirst)
{
    PressBox(workItem);
    Expand(workItem);
    ListNow(tree, Item({L"alpha"}));
    ListNow(tree, Item({L"alpha", L"inner"}));
    auto entries = MenuReader::Read(this, tree, PartOf(workItem, TVHT_ONITEMLABEL));
    std::wstring root = work.Root();
    EXPECT_EQ(Texts(entries),
              (std::vector<std::wstring>{L"Display Folder " + name + L"   ", L"---",
                                         L"Deselect this folder and all SubFolder", L"Copy Sizes\tCtrl+Shift+C", L"Sort by Size",
                                         L"---", root + L"alpha\\",
                                         root + L"alpha\\inner\\", root + L"alpha\\inner\\deep\\",
                                         root + L"alpha\\other\\", root + L"beta\\", root + L"gamma\\"}));
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries[2].id, ID_DESELECT_SUBTREE);
    EXPECT_EQ(entries[6].id, ID_SUBFOLDER_ENTRY);

    // A checked folder without subfolders lists none.
    auto beta = MenuReader::Read(this, tree, PartOf(Item({L"beta"}), TVHT_ONITEMLABEL));
    EXPECT_EQ(Texts(beta), (std::vector<std::wstring>{L"Display Folder beta   ", L"---",
                                                        L"Deselect this folder and all SubFolder",
                                                        L"Copy Sizes\tCtrl+Shift+C", L"Sort by Size", L"---", L"0 Subfolder Selected"}));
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
    ASSERT_GT(entries.size(), 8u);
    const size_t listed = entries.size() - 7;
    EXPECT_LT(listed, kTicked);
    for (size_t index = 0; index < listed; ++index) {
        swprintf(subfolder, 32, L"many\\f%03zu\\", index);
        EXPECT_EQ(entries[6 + index].text, work.Root() + subfolder);
        EXPECT_EQ(entries[6 + index].id, ID_SUBFOLDER_ENTRY);
    }
    EXPECT_EQ(entries.back().text, L"\u2026 and " + std::to_wstring(kTicked - listed) + L" more");
    EXPECT_TRUE(entries.back().greyed);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(tree.GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT shown = MenuReader::PopupRect();
    EXPECT_LE(shown.bottom - shown.top, monitor.rcWork.bottom - monitor.rcWork.top);

    // Down to the last listed folder (past the first entry, Deselect, Copy
    // Sizes, Sort by Size and the separators), then Return.
    std::vector<UINT> keys(4 + listed, VK_DOWN);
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
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[2].text, L"Select this folder and all SubFolder");
    // inner and the deep folder below it, which the press listed; alpha is
    // bold but not ticked, and is not listed.
    EXPECT_EQ(entries[6].text, work.Root() + L"alpha\\inner\\");
    EXPECT_EQ(entries[7].text, work.Root() + L"alpha\\inner\\deep\\");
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

// A double-click on the button of a big open folder at the top of the
// view: its first press closes it, and the control scrolls back to stay
// full, so another row comes under the pointer. The second press goes to
// the folder all the same: it ends open, and no other row is ticked or
// opened.
TEST_F(PressTest, ADoubleClickWhoseFirstPressMovesTheRowsStaysOnItsFolder)
{
    work.Folder(L"many");
    for (int at = 0; at < 60; ++at)
        work.Folder(L"many\\m" + std::to_wstring(at));
    Expand(workItem);
    HTREEITEM many = Item({L"many"});
    ASSERT_NE(many, nullptr);
    Expand(many);
    tree.SelectSetFirstVisible(many);
    window.Paint();
    ASSERT_EQ(tree.GetFirstVisibleItem(), many);
    const POINT button = PartOf(many, TVHT_ONITEMBUTTON);
    ASSERT_EQ(tree.GetFirstVisibleItem(), many);
    const std::string marks = Marks();
    DoubleClick(button);
    EXPECT_TRUE(Expanded(many)) << "the second press went to another row";
    EXPECT_TRUE(Selected().empty()) << "a row was ticked";
    EXPECT_EQ(Marks(), marks);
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
        ASSERT_EQ(byKeyboard.size(), 7u);
        EXPECT_EQ(byKeyboard[6].text, work.Root() + L"beta\\");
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
    ASSERT_EQ(own.size(), 7u);
    EXPECT_EQ(ShownText(own[0].text), L"Display Folder A&B   ");
    EXPECT_EQ(ShownText(own[6].text), work.Root() + L"A&B\\&x\\");
    auto above = MenuReader::Read(this, tree, PartOf(workItem, TVHT_ONITEMLABEL));
    ASSERT_GE(above.size(), 8u);
    EXPECT_EQ(ShownText(above[6].text), work.Root() + L"A&B\\");
}

// A folder of many files is probed whole only once its row is shown: its
// button is then what the folder holds, and a folder that holds none gets
// none.
TEST_F(PressTest, AFolderOfManyFilesGetsItsButtonFromAWholeProbeOnceItsRowIsShown)
{
    for (const wchar_t* folder : {L"files", L"deep"}) {
        work.Folder(folder);
        for (int file = 0; file < 400; ++file)
            work.File(std::wstring(folder) + L"\\file" + std::to_wstring(file) + L".bin", 1);
    }
    work.Folder(L"deep\\zz");
    ASSERT_FALSE(ProbeFolder(work.Path(L"files").c_str(), 1).told) << "one batch told of 400 files";
    Expand(workItem);
    const HTREEITEM files = Item({L"files"}), deep = Item({L"deep"});
    ASSERT_TRUE(files && deep);
    window.Paint();
    ASSERT_TRUE(PumpUntil([&] { return !tree.IsProbing(files) && !tree.IsProbing(deep); }));
    EXPECT_EQ(tree.GetItemChildrenFlag(files), 0) << "a button for a folder without subfolders";
    EXPECT_EQ(tree.GetItemChildrenFlag(deep), 1);
}

} // namespace
