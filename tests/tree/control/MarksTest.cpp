#include "tests/tree/control/TreeWindow.h"

#include <gtest/gtest.h>

#include <string>

// What only the control can get wrong: the marks in its state bits, written
// and read through the selection change the program makes. The rules
// themselves are tested on a plain store (FolderSelectionTest).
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

    TreeWindow window;
    CFolderTreeCtrl& tree = window.Tree();
    HTREEITEM z, a, a1, a2, a2x, b, y, yy;
};

TEST_F(MarksTest, CheckingMarksTheSubtreeAndMakesAncestorsBold)
{
    Check(a2);
    EXPECT_EQ(Marks(), "BB-CC---");
    Uncheck(a2);
    EXPECT_EQ(Marks(), "--------");
}

TEST_F(MarksTest, StateZeroOrThreeCountsAsChecked)
{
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
    tree.SetItemState(b, TVIS_EXPANDED | TVIS_CUT, TVIS_EXPANDED | TVIS_CUT);
    Check(b);
    EXPECT_EQ(tree.GetItemState(b, TVIS_EXPANDED | TVIS_CUT), static_cast<UINT>(TVIS_EXPANDED | TVIS_CUT));
    EXPECT_EQ(tree.GetItemState(b, TVIS_STATEIMAGEMASK), 0x2000u);
}

} // namespace
