#include "tests/tree/control/TreeWindow.h"

#include "size/engine/SizeEngine.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>
#include <winternl.h>

#include <algorithm>
#include <string>
#include <vector>

// Folders whose paths pass the Windows limit for a current directory, on the
// drives prefix's work drive P:.
namespace {

// The head of the process parameters, up to the current directory (the
// platform's layout; the SDK's declaration hides these fields).
struct ProcessParametersHead {
    ULONG maximumLength;
    ULONG length;
    ULONG flags;
    ULONG debugFlags;
    HANDLE consoleHandle;
    ULONG consoleFlags;
    HANDLE standardInput;
    HANDLE standardOutput;
    HANDLE standardError;
    UNICODE_STRING currentDirectory;
};
static_assert(offsetof(ProcessParametersHead, currentDirectory) == (sizeof(void*) == 4 ? 0x24 : 0x38),
              "the platform's layout");

const UNICODE_STRING& CurrentDirectoryString()
{
    PROCESS_BASIC_INFORMATION basic{};
    NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof basic, nullptr);
    auto* parameters = reinterpret_cast<ProcessParametersHead*>(basic.PebBaseAddress->ProcessParameters);
    return parameters->currentDirectory;
}

class LongPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        tree.InsertDrives();
        ListNow(tree, window.Find({L"P:"}));
        name = work.Root().substr(3, work.Root().size() - 4);
    }

    // The item below the work folder reached by these texts.
    HTREEITEM Item(std::initializer_list<std::wstring> below)
    {
        std::vector<std::wstring> texts{L"P:", name};
        texts.insert(texts.end(), below);
        return window.Find(texts);
    }

    TempTree work{L"P:\\"};
    TreeWindow window;
    CFolderTreeCtrl& tree = window.Tree();
    std::wstring name;
};

// work ── A ─┬─ B ─┬─ C        (A, B, C: 110 characters each)
//            │     └─ t
//            └─ s
// With its final backslash, B's path fits the limit and C's does not.
TEST_F(LongPathTest, NoItemPastTheLimitAndTheCurrentDirectoryNeverMoves)
{
    const std::wstring a(110, L'a'), b(110, L'b'), c(110, L'c');
    for (const std::wstring& folder : {a, a + L"\\s", a + L"\\" + b, a + L"\\" + b + L"\\t", a + L"\\" + b + L"\\" + c})
        work.Folder(folder);
    ASSERT_LE(work.Path(a + L"\\" + b + L"\\").size(), 259u);
    ASSERT_GT(work.Path(a + L"\\" + b + L"\\" + c + L"\\").size(), 259u);

    const std::wstring cwd = CurrentDirectory();
    ListNow(tree, Item({}));
    ListNow(tree, Item({a}));
    ListNow(tree, Item({a, b}));
    EXPECT_EQ(CurrentDirectory(), cwd);
    const UNICODE_STRING& directory = CurrentDirectoryString();
    EXPECT_LE(directory.Length, directory.MaximumLength);

    EXPECT_EQ(Sorted(window.ChildTexts(Item({a}))), (std::vector<std::wstring>{b, L"s"}));
    EXPECT_EQ(window.ChildTexts(Item({a, b})), std::vector<std::wstring>{L"t"});
    // B holds t, which can be entered, so it shows its button.
    EXPECT_EQ(tree.GetItemChildrenFlag(Item({a, b})), 1);
}

// A folder whose only subfolder is too long to enter shows no button.
TEST_F(LongPathTest, ASubfolderPastTheLimitIsNoSubfolderForTheButton)
{
    const std::wstring a(120, L'a'), b(140, L'b');
    work.Folder(a);
    work.Folder(a + L"\\" + b);
    ListNow(tree, Item({}));
    EXPECT_EQ(tree.GetItemChildrenFlag(Item({a})), 0);
    ListNow(tree, Item({a}));
    EXPECT_TRUE(window.ChildTexts(Item({a})).empty());
}

// The walk below a ticked folder has no length limit: a file about 1,000
// characters down is counted when the folder the tree hands on is measured.
TEST_F(LongPathTest, ATickOnTheTopOfALongChainCountsTheFileAtItsBottom)
{
    const std::wstring relative = work.Chain(5, 190, L'k');
    work.File(relative + L"bottom.bin", 7777);
    ASSERT_GT(work.Path(relative).size(), 950u);

    const std::wstring top(190, L'k');
    ListNow(tree, Item({}));
    HTREEITEM topItem = Item({top});
    ASSERT_NE(topItem, nullptr);
    tree.SelectItem(topItem);
    tree.SendMessage(WM_COMMAND, ID_SELECT_SUBTREE, 0);
    ASSERT_EQ(window.SelectedPaths().size(), 1u);
    CSizeEngine engine;
    engine.SetFolders(window.SelectedPaths());
    ASSERT_TRUE(engine.WaitForWorker(30000));
    EXPECT_EQ(engine.GetTotal(), 7777u);
}

} // namespace
