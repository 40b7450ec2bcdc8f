/*
 * Checks how marking one tree item spreads to the items above and below it, and which folders a
 * collection then reports. The fixture builds the same eight items before each test, changes marks
 * through ApplySelectionChange rather than by mouse, and reads them back as one string. A change
 * reaches down the subtree and then settles the ancestors from their children. Steps within a test
 * therefore build on one another, and their order matters. The paths are read after a call to
 * CollectSelectedFolders, which turns the current marks into a list.
 */
#include "TreeWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Z: ─┬─ a ─┬─ a1
//     │     └─ a2 ── a2x
//     └─ b
// plus a second drive Y: with one folder y.
class MarksTest : public testing::Test {
public:
    void SetUp() override
    {
        z = AddItem(tree, TVI_ROOT, L"Z:");
        a = AddItem(tree, z, L"a");
        a1 = AddItem(tree, a, L"a1");
        a2 = AddItem(tree, a, L"a2");
        a2x = AddItem(tree, a2, L"a2x");
        b = AddItem(tree, z, L"b");
        y = AddItem(tree, TVI_ROOT, L"Y:");
        yy = AddItem(tree, y, L"y");
    }

    void Check(HTREEITEM item)
    {
        tree.ApplySelectionChange(item, true);
    }
    void Uncheck(HTREEITEM item)
    {
        tree.ApplySelectionChange(item, false);
    }

    // One letter per item in z, a, a1, a2, a2x, b, y, yy order: C checked and
    // bold, B bold only, c checked without bold, - neither.
    std::string Marks()
    {
        std::string marks;
        for (HTREEITEM item : {z, a, a1, a2, a2x, b, y, yy}) {
            bool checked = tree.IsChecked(item), bold = tree.IsBold(item);
            marks += checked ? (bold ? 'C' : 'c') : (bold ? 'B' : '-');
        }
        return marks;
    }

    // The window is declared before the reference into it, because members are initialised in the
    // order of their declaration.
    TreeWindow window;
    CFolderTreeCtrl& tree = window.Tree();
    HTREEITEM z, a, a1, a2, a2x, b, y, yy;
};

TEST_F(MarksTest, CheckingMarksTheSubtreeAndMakesAncestorsBold)
{
    Check(a2);
    EXPECT_EQ(Marks(), "BB-CC---");
}

TEST_F(MarksTest, LastUncheckedChildChecksTheParentAndSoOnUpward)
{
    Check(a1);
    Check(a2);
    // With a1 and a2 both checked, a is checked too; z stays merely bold because b is still
    // unchecked.
    EXPECT_EQ(Marks(), "BCCCC---");
    Check(b);
    EXPECT_EQ(Marks(), "CCCCCC--");
}

TEST_F(MarksTest, OnlyChildCheckedChecksItsParent)
{
    Check(a2x);
    EXPECT_EQ(Marks(), "BB-CC---");
    Check(yy);
    EXPECT_EQ(Marks(), "BB-CC-CC");
}

TEST_F(MarksTest, UncheckingUnchecksEveryAncestorWhileOtherBoldChildrenKeepThemBold)
{
    Check(z);
    EXPECT_EQ(Marks(), "CCCCCC--");
    Uncheck(a2x);
    // a2 has no bold child left and goes plain, while a stays bold through a1, and z through a and
    // b.
    EXPECT_EQ(Marks(), "BBC--C--");
    Uncheck(a1);
    EXPECT_EQ(Marks(), "B----C--");
    Uncheck(b);
    EXPECT_EQ(Marks(), "--------");
}

TEST_F(MarksTest, ADriveItemHasNoAncestors)
{
    Check(y);
    EXPECT_EQ(Marks(), "------CC");
    Uncheck(y);
    EXPECT_EQ(Marks(), "--------");
}

TEST_F(MarksTest, StateZeroOrThreeCountsAsChecked)
{
    // Of the image indexes 0 to 3, 1 alone reads as unchecked. The index is kept from bit 12 of
    // the state upward, so 1 is stored as 0x1000 and 2 as 0x2000.
    for (UINT image : {0u, 3u}) {
        tree.SetItemState(b, INDEXTOSTATEIMAGEMASK(image), TVIS_STATEIMAGEMASK);
        EXPECT_TRUE(tree.IsChecked(b)) << image;
    }
    tree.SetItemState(b, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
    EXPECT_FALSE(tree.IsChecked(b));
    tree.SetItemState(b, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    EXPECT_TRUE(tree.IsChecked(b));
}

TEST_F(MarksTest, WritingTheCheckKeepsEveryOtherStateBit)
{
    // These bits are set before the check: a write with a mask wider than TVIS_STATEIMAGEMASK
    // would clear them.
    tree.SetItemState(b, TVIS_EXPANDED | TVIS_CUT, TVIS_EXPANDED | TVIS_CUT);
    Check(b);
    EXPECT_EQ(tree.GetItemState(b, TVIS_EXPANDED | TVIS_CUT), static_cast<UINT>(TVIS_EXPANDED | TVIS_CUT));
    EXPECT_EQ(tree.GetItemState(b, TVIS_STATEIMAGEMASK), 0x2000u);
}

TEST_F(MarksTest, AnyChildBold)
{
    EXPECT_FALSE(tree.AnyChildBold(b));
    EXPECT_FALSE(tree.AnyChildBold(a));
    Check(a1);
    EXPECT_TRUE(tree.AnyChildBold(a));
}

// Collection walks the same items: the topmost checked ones, in tree order.
TEST_F(MarksTest, CollectionListsTheTopmostCheckedItemsInTreeOrder)
{
    struct Step {
        // Member pointers let the table name a change and its item without a fixture object.
        // Naming them through MarksTest requires the members to be public.
        void (MarksTest::*change)(HTREEITEM);
        HTREEITEM MarksTest::*item;
        std::vector<std::wstring> paths;
    };
    // The steps are cumulative. In the fourth, a1 completes a, and a with b completes z, so a2 and
    // b give way to the single path of Z:.
    const Step steps[] = {
        {&MarksTest::Check, &MarksTest::b, {L"Z:\\b\\"}},
        {&MarksTest::Check, &MarksTest::a2x, {L"Z:\\a\\a2\\", L"Z:\\b\\"}}, // only child checks a2
        {&MarksTest::Check, &MarksTest::yy, {L"Z:\\a\\a2\\", L"Z:\\b\\", L"Y:\\"}},
        {&MarksTest::Check, &MarksTest::a1, {L"Z:\\", L"Y:\\"}},
        {&MarksTest::Uncheck, &MarksTest::a1, {L"Z:\\a\\a2\\", L"Z:\\b\\", L"Y:\\"}},
        {&MarksTest::Uncheck, &MarksTest::b, {L"Z:\\a\\a2\\", L"Y:\\"}},
        {&MarksTest::Uncheck, &MarksTest::y, {L"Z:\\a\\a2\\"}},
        {&MarksTest::Uncheck, &MarksTest::z, {}},
    };
    tree.CollectSelectedFolders();
    EXPECT_TRUE(tree.GetSelectedPaths().empty());
    for (const Step& step : steps) {
        (this->*step.change)(this->*step.item);
        tree.CollectSelectedFolders();
        std::vector<std::wstring> paths;
        for (const CString& path : tree.GetSelectedPaths())
            paths.emplace_back(path.GetString());
        EXPECT_EQ(paths, step.paths) << "after step " << (&step - steps);
    }
}

TEST_F(MarksTest, CollectionFindsADeepCheckUnderBoldButUncheckedAncestors)
{
    // The unchecked sibling is what keeps a2x unchecked. If deep were an only child, its check
    // would climb to a2x and a2, and the collected path would be that of a2.
    HTREEITEM deep = AddItem(tree, a2x, L"deep");
    AddItem(tree, a2x, L"other");
    Check(deep);
    EXPECT_FALSE(tree.IsChecked(a2x));
    EXPECT_TRUE(tree.IsBold(a2x));
    tree.CollectSelectedFolders();
    ASSERT_EQ(tree.GetSelectedPaths().size(), 1u);
    EXPECT_EQ(tree.GetSelectedPaths()[0], L"Z:\\a\\a2\\a2x\\deep\\");
}

} // namespace
