/*
 * Hands the tree folders spelled in the different ways a command line allows and checks which end
 * up ticked. TickAndResolve takes the arguments and returns those that led to no folder; the
 * assertions then read ticks, expansion, caret and selected paths back from the tree.
 */
#include "tests/tree/control/UserFeaturesFixture.h"

// Folders named on the command line, ticked on the tree alone.
namespace {

using CommandLineTest = UserFeaturesFixture<TreeWindow>;

TEST_F(CommandLineTest, FoldersNamedAsOnACommandLineEndTicked)
{
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    // The relative argument only makes sense from the work folder, so the process's current
    // directory must be there when the arguments are handed over.
    ASSERT_TRUE(SetCurrentDirectoryW(work.Root().c_str()));
    std::wstring forward = work.Path(L"beta");
    for (wchar_t& character : forward)
        character = character == L'\\' ? L'/' : character;
    const std::vector<CString> arguments = {
        CString(L"alpha\\inner"),                               // relative
        CString(forward.c_str()),                               // forward slashes, no final backslash
        CString(L"\\\\?\\") + CString(work.Path(L"gamma\\").c_str()), // extended length, final backslash
        CString(work.Path(L"missing").c_str()),
        CString(L"p:\\no-such-folder\\"),
    };
    // The old directory comes back while folders are still being resolved, so alpha\inner must no
    // longer depend on it by then.
    std::vector<CString> missing = TickAndResolve(arguments, [&] {
        SetCurrentDirectoryW(cwd);
        EXPECT_TRUE(tree.IsResolvingStartFolders()) << "nothing was left to the listings' arrival";
    });

    // Arguments that lead nowhere come back as they were spelled, in the order given.
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0], arguments[3]);
    EXPECT_EQ(missing[1], arguments[4]);
    for (const wchar_t* folder : {L"beta", L"gamma"})
        EXPECT_TRUE(tree.IsChecked(Item(folder))) << testing::PrintToString(std::wstring(folder));
    HTREEITEM inner = window.Find({L"P:", name.c_str(), L"alpha", L"inner"});
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(tree.IsChecked(inner));
    EXPECT_FALSE(tree.IsChecked(Item(L"alpha"))) << "alpha's other subfolder was not named";
    EXPECT_NE(tree.GetItemState(Item(L"alpha"), TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << "ancestors are opened";
    EXPECT_EQ(tree.GetSelectedItem(), inner) << "the first is the caret, in view";
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{work.Path(L"alpha\\inner\\"), work.Path(L"beta\\"),
                                                     work.Path(L"gamma\\")}));
}

// A folder and a drive as Send to passes them, with their final backslash.
TEST_F(CommandLineTest, AFolderAndADriveWithTheirFinalBackslashAreTicked)
{
    EXPECT_TRUE(TickAndResolve({CString(work.Path(L"gamma\\").c_str())}).empty());
    EXPECT_TRUE(tree.IsChecked(Item(L"gamma")));
    EXPECT_TRUE(TickAndResolve({CString(L"P:\\")}).empty());
    EXPECT_TRUE(tree.IsChecked(window.Find({L"P:"})));
}

} // namespace
