#include "tests/tree/control/TreeWindow.h"

#include "framework/DirectoryListing.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Works in folders of its own on the drives prefix's work drive P:.
namespace {

std::vector<std::wstring> ListedFolders(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    DirectoryListing listing(folder);
    while (const WIN32_FIND_DATAW* entry = listing.Next()) {
        if (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            names.push_back(entry->cFileName);
    }
    return names;
}

class PopulationTest : public testing::Test {
protected:
    void SetUp() override
    {
        work.Folder(L"alpha");
        work.Folder(L"alpha\\inner");
        work.Folder(L"beta");
        work.File(L"file.txt", 10);
        work.File(L"alpha\\note.txt", 10);
        window.Tree().InsertDrives();
        ListNow(window.Tree(), window.Find({L"P:"}));
        workItem = window.Find({L"P:", Name()});
        ASSERT_NE(workItem, nullptr);
    }

    // The work folder's name, its root without "P:\" and the final backslash.
    const wchar_t* Name()
    {
        name = work.Root().substr(3, work.Root().size() - 4);
        return name.c_str();
    }

    TempTree work{L"P:\\"};
    TreeWindow window;
    HTREEITEM workItem = nullptr;
    std::wstring name;
};

TEST_F(PopulationTest, ListsOnlyFoldersInListingOrderWithTheirFlags)
{
    ListNow(window.Tree(), workItem);
    EXPECT_EQ(window.ChildTexts(workItem), ListedFolders(work.Root()));
    HTREEITEM alpha = window.Find({L"P:", Name(), L"alpha"});
    HTREEITEM beta = window.Find({L"P:", Name(), L"beta"});
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(window.Tree().GetItemChildrenFlag(alpha), 1);
    EXPECT_EQ(window.Tree().GetItemChildrenFlag(beta), 0);
    int image = -1, selectedImage = -1;
    window.Tree().GetItemImage(alpha, image, selectedImage);
    EXPECT_EQ(image, kImageFolderClosed);
    EXPECT_EQ(selectedImage, kImageFolderOpen);
    // A second press on alpha lists its subfolder, and never its file.
    ListNow(window.Tree(), alpha);
    EXPECT_EQ(window.ChildTexts(alpha), std::vector<std::wstring>{L"inner"});
}

TEST_F(PopulationTest, SecondPressAppendsOnlyNewFoldersAtTheEnd)
{
    ListNow(window.Tree(), workItem);
    std::vector<std::wstring> before = window.ChildTexts(workItem);
    work.Folder(L"gamma");
    ListNow(window.Tree(), workItem);
    ListNow(window.Tree(), workItem);
    std::vector<std::wstring> expected = before;
    expected.push_back(L"gamma");
    EXPECT_EQ(window.ChildTexts(workItem), expected);
}

// The tree's own record of items against the control, after folders have
// appeared on disk between presses: a new folder comes last, the same name
// below another parent is another item, and every path is the one the
// control's texts give.
TEST_F(PopulationTest, RecordOfItemsAgreesWithTheControlAfterFoldersAppear)
{
    CFolderTreeCtrl& tree = window.Tree();
    ListNow(tree, workItem);
    HTREEITEM alpha = window.Find({L"P:", Name(), L"alpha"});
    ListNow(tree, alpha);
    work.Folder(L"delta");
    work.Folder(L"alpha\\beta");
    work.Folder(L"beta\\inner");
    ListNow(tree, workItem);
    ListNow(tree, alpha);
    ListNow(tree, window.Find({L"P:", Name(), L"beta"}));

    // Depth first over the control itself, against the record.
    std::vector<HTREEITEM> pending{TVI_ROOT};
    size_t compared = 0;
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        std::vector<HTREEITEM> children;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
            children.push_back(child);
            EXPECT_EQ(tree.Selection().Items().Text(child), tree.GetItemText(child));
            EXPECT_EQ(tree.Selection().Items().Parent(child), tree.GetParentItem(child));
            pending.push_back(child);
        }
        EXPECT_EQ(tree.Selection().Items().Children(item), children);
        compared += children.size();
    }
    EXPECT_GE(compared, 9u);
    EXPECT_EQ(window.ChildTexts(workItem).back(), L"delta");
    EXPECT_EQ(window.Path(window.Find({L"P:", Name(), L"alpha", L"beta"})), work.Path(L"alpha\\beta\\"));
    EXPECT_EQ(window.Path(window.Find({L"P:", Name(), L"beta", L"inner"})), work.Path(L"beta\\inner\\"));
    EXPECT_EQ(window.Path(window.Find({L"P:", Name(), L"alpha", L"inner"})), work.Path(L"alpha\\inner\\"));
}

TEST_F(PopulationTest, FolderGoneFromDiskKeepsItsItem)
{
    ListNow(window.Tree(), workItem);
    RemoveDirectoryW(work.Path(L"beta").c_str());
    ListNow(window.Tree(), workItem);
    EXPECT_NE(window.Find({L"P:", Name(), L"beta"}), nullptr);
}

TEST_F(PopulationTest, NewChildrenOfACheckedItemComeInCheckedAndBold)
{
    CFolderTreeCtrl& tree = window.Tree();
    tree.ApplySelectionChange(workItem, true);
    ListNow(tree, workItem);
    HTREEITEM alpha = window.Find({L"P:", Name(), L"alpha"});
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(tree.IsChecked(alpha));
    EXPECT_TRUE(tree.IsBold(alpha));
    ListNow(tree, alpha);
    HTREEITEM inner = window.Find({L"P:", Name(), L"alpha", L"inner"});
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(tree.IsChecked(inner));
    EXPECT_TRUE(tree.IsBold(inner));
}

TEST_F(PopulationTest, NewItemsStartUncheckedAndNotBold)
{
    ListNow(window.Tree(), workItem);
    HTREEITEM alpha = window.Find({L"P:", Name(), L"alpha"});
    EXPECT_EQ(window.Tree().GetItemState(alpha, TVIS_STATEIMAGEMASK), 0x1000u);
    EXPECT_FALSE(window.Tree().IsBold(alpha));
}

// A path that would not fit its buffer is never used cut short: no item is
// made for it. (Folders are only entered below MAX_PATH, so on disk such
// paths are out of reach; items with long texts show the rule.)
TEST(ItemPathLimit, ChildWhosePathWouldNotFitGetsNoItem)
{
    TreeWindow window;
    CFolderTreeCtrl& tree = window.Tree();
    HTREEITEM item = AddItem(tree, TVI_ROOT, L"Q:");
    const std::wstring part(199, L'x');
    for (int level = 0; level < 4; ++level) // Q:\ and four parts of 200: 803 characters
        item = AddItem(tree, item, part.c_str());
    PathBuffer path;
    ASSERT_TRUE(tree.GetItemPath(item, path));
    ASSERT_EQ(wcslen(path), 803u);

    // 803 + 195 + the final backslash is 999: fits; one more does not.
    HTREEITEM fits = tree.FindOrAddItemForTest(CString(std::wstring(195, L'f').c_str()), item);
    ASSERT_NE(fits, nullptr);
    ASSERT_TRUE(tree.GetItemPath(fits, path));
    EXPECT_EQ(wcslen(path), 999u);
    EXPECT_EQ(tree.FindOrAddItemForTest(CString(std::wstring(196, L'g').c_str()), item), nullptr);
    EXPECT_EQ(window.ChildTexts(item).size(), 1u);

    // An item whose path would not fit yields the empty path, never a cut one.
    HTREEITEM tooLong = AddItem(tree, fits, L"h");
    EXPECT_FALSE(tree.GetItemPath(tooLong, path));
    EXPECT_EQ(path[0], L'\0');
}

} // namespace
