/*
 * Checks how ticks and bold marks spread through a folder tree, using made-up item handles and a
 * map in place of a tree control. The fixture builds a small two-drive tree in the selection's
 * item record, and the selection reads and writes its marks through the map. Most tests tick or
 * untick an item, then compare the whole tree's marks, written as a string, and the topmost ticked
 * paths. The last tests cover the order of ticked items, path building and removal from the
 * record.
 */
#include "tree/rules/FolderSelection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The rules of the selection on a plain map of marks: no window, no control.
namespace {

class MapMarkStore : public MarkStore {
public:
    UINT Marks(HTREEITEM item) const override
    {
        // An item never marked has no entry and reads as unticked and not bold, so a fresh tree
        // needs no marking first.
        auto found = m_marks.find(item);
        return found == m_marks.end() ? kUncheckedBit : found->second;
    }
    void SetMarks(HTREEITEM item, bool checked, bool bold) override
    {
        // Both marks are replaced together; a call that changes only one must pass the other's
        // present value.
        m_marks[item] = (checked ? kCheckedBit : kUncheckedBit) | (bold ? TVIS_BOLD : 0);
    }
    std::map<HTREEITEM, UINT> m_marks;
};

// Z: ─┬─ a ─┬─ a1
//     │     └─ a2 ── a2x
//     └─ b
// Y: ─── y
class FolderSelectionTest : public testing::Test {
public:
    void SetUp() override
    {
        z = Add(TVI_ROOT, L"Z:");
        a = Add(z, L"a");
        a1 = Add(a, L"a1");
        a2 = Add(a, L"a2");
        a2x = Add(a2, L"a2x");
        b = Add(z, L"b");
        y = Add(TVI_ROOT, L"Y:");
        yy = Add(y, L"y");
    }

    HTREEITEM Add(HTREEITEM parent, const wchar_t* text)
    {
        // Handles are just numbers, the first being 0x1001, so they are unique and differ from
        // null and TVI_ROOT. They must not reach a real tree control.
        HTREEITEM item = reinterpret_cast<HTREEITEM>(++m_next);
        if (parent == TVI_ROOT)
            selection.Items().AddDrive(item, text[0], CString(text));
        else
            selection.Items().Add(item, parent, CString(text));
        return item;
    }

    // The selection change's marking: the subtree, then the ancestors.
    void Check(HTREEITEM item) { Mark(item, true); }
    void Uncheck(HTREEITEM item) { Mark(item, false); }
    void Mark(HTREEITEM item, bool checked)
    {
        // The subtree goes first because the ancestors' marks follow from their children's. With
        // a2 ticked, ticking a1 completes a, while z turns only bold because b is unticked.
        selection.MarkSubtree(item, checked);
        selection.UpdateAncestors(item);
    }

    // One letter per item in z, a, a1, a2, a2x, b, y, yy order: C checked and
    // bold, B bold only, c checked without bold, - neither.
    std::string Marks() const
    {
        std::string marks;
        for (HTREEITEM item : {z, a, a1, a2, a2x, b, y, yy}) {
            bool checked = selection.IsChecked(item), bold = selection.IsBold(item);
            marks += checked ? (bold ? 'C' : 'c') : (bold ? 'B' : '-');
        }
        return marks;
    }

    std::vector<std::wstring> Paths() const
    {
        std::vector<std::wstring> paths;
        for (const CString& path : selection.TopmostChecked())
            paths.emplace_back(path.GetString());
        return paths;
    }

    MapMarkStore store;
    // Built from store, which must therefore stay declared above it.
    FolderSelection selection{store};
    HTREEITEM z, a, a1, a2, a2x, b, y, yy;

private:
    uintptr_t m_next = 0x1000;
};

struct Step {
    bool check;
    // A pointer to member, so a table can name an item of the fixture and RunSteps looks up its
    // handle in the test it is given.
    HTREEITEM FolderSelectionTest::*item;
    const char* marks;
    std::vector<std::wstring> paths;
};

// Each step's marks and topmost paths follow from the one before.
void RunSteps(FolderSelectionTest& test, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        test.Mark(test.*step.item, step.check);
        EXPECT_EQ(test.Marks(), step.marks) << "after step " << (&step - steps.data());
        EXPECT_EQ(test.Paths(), step.paths) << "after step " << (&step - steps.data());
    }
}

using Self = FolderSelectionTest;

TEST_F(FolderSelectionTest, TicksSpreadDownAndAllTickedChildrenTickTheirParent)
{
    // Ticking a2 takes a2x with it and makes a and z bold. Once a1 is ticked too, a is ticked and
    // its single path replaces those below it; b then does the same for z.
    RunSteps(*this, {
                        {true, &Self::a2, "BB-CC---", {L"Z:\\a\\a2\\"}},
                        {true, &Self::a1, "BCCCC---", {L"Z:\\a\\"}},
                        {true, &Self::b, "CCCCCC--", {L"Z:\\"}},
                        {true, &Self::yy, "CCCCCCCC", {L"Z:\\", L"Y:\\"}},
                    });
}

TEST_F(FolderSelectionTest, AnOnlyChildTicksItsParent)
{
    // a2x is all that a2 holds, so a2 is ticked and gives the path. The spread stops at a, where
    // a1 is still unticked.
    RunSteps(*this, {
                        {true, &Self::a2x, "BB-CC---", {L"Z:\\a\\a2\\"}},
                        {true, &Self::yy, "BB-CC-CC", {L"Z:\\a\\a2\\", L"Y:\\"}},
                    });
}

TEST_F(FolderSelectionTest, UntickingUnticksEveryAncestorWhileOtherBoldChildrenKeepThemBold)
{
    // Unticking a2x unticks a2, a and z. a2 has no bold child left and loses its bold, a keeps it
    // through a1, and z through a and b.
    RunSteps(*this, {
                        {true, &Self::z, "CCCCCC--", {L"Z:\\"}},
                        {false, &Self::a2x, "BBC--C--", {L"Z:\\a\\a1\\", L"Z:\\b\\"}},
                        {false, &Self::a1, "B----C--", {L"Z:\\b\\"}},
                        {false, &Self::b, "--------", {}},
                    });
}

TEST_F(FolderSelectionTest, ADriveHasNoAncestors)
{
    RunSteps(*this, {
                        {true, &Self::y, "------CC", {L"Y:\\"}},
                        {false, &Self::y, "--------", {}},
                    });
}

TEST_F(FolderSelectionTest, ADeepTickIsFoundUnderBoldButUntickedAncestors)
{
    // The second child keeps a2x unticked; as an only child, deep would tick it and every folder
    // up to a2.
    HTREEITEM deep = Add(a2x, L"deep");
    Add(a2x, L"other");
    Check(deep);
    EXPECT_FALSE(selection.IsChecked(a2x));
    EXPECT_TRUE(selection.IsBold(a2x));
    EXPECT_EQ(Paths(), std::vector<std::wstring>{L"Z:\\a\\a2\\a2x\\deep\\"});
    EXPECT_EQ(selection.CheckedDescendants(z), std::vector<HTREEITEM>{deep});
    EXPECT_TRUE(selection.AnyChildBold(a));
    EXPECT_FALSE(selection.AnyChildBold(b));
}

TEST_F(FolderSelectionTest, CheckedDescendantsComeEachBeforeItsOwn)
{
    Check(a);
    EXPECT_EQ(selection.CheckedDescendants(z), (std::vector<HTREEITEM>{a, a1, a2, a2x}));
    EXPECT_TRUE(selection.CheckedDescendants(b).empty());
}

TEST_F(FolderSelectionTest, ItemPathsFromTheDriveDown)
{
    PathBuffer path;
    ASSERT_TRUE(selection.ItemPath(a2x, path));
    EXPECT_STREQ(path, L"Z:\\a\\a2\\a2x\\");
    ASSERT_TRUE(selection.ItemPath(y, path));
    EXPECT_STREQ(path, L"Y:\\");
    EXPECT_FALSE(selection.ItemPath(TVI_ROOT, path));
    EXPECT_STREQ(path, L"");
    EXPECT_FALSE(selection.ItemPath(nullptr, path));
    // A path that would not fit its buffer is none at all.
    HTREEITEM longest = Add(a2x, std::wstring(kPathCapacity, L'n').c_str());
    // The name alone has kPathCapacity characters, before the drive, the parents and the
    // backslashes are added.
    EXPECT_FALSE(selection.ItemPath(longest, path));
    EXPECT_STREQ(path, L"");
}

TEST_F(FolderSelectionTest, RemovingAnItemTakesItsSubtreeOutOfTheRecord)
{
    // This ticks a2 as well, so the one removal has to take two ticked items out.
    Check(a2x);
    selection.Items().Remove(a2);
    EXPECT_FALSE(selection.Items().Contains(a2));
    EXPECT_FALSE(selection.Items().Contains(a2x));
    EXPECT_EQ(selection.Items().Children(a), std::vector<HTREEITEM>{a1});
    EXPECT_EQ(selection.Items().FindChild(a, L"a2"), nullptr);
    EXPECT_TRUE(Paths().empty()) << "a2 was the only ticked branch";
}

} // namespace
