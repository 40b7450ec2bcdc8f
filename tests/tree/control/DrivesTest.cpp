/*
 * Checks how the tree shows the drives and which images, sizes and paths it gives them. The drive
 * tests each build a fresh TreeWindow and call InsertDrives, which lists the drives and one level
 * below; anything deeper has to be listed with ListNow before it can be found. The image tests
 * build the icon and check box lists for several DPI values and compare them with tables of
 * expected sizes. One test goes past the tree and reads the icon frames straight from the
 * executable's resources.
 */
#include "tests/tree/control/TreeWindow.h"

#include <gtest/gtest.h>

#include <string>

// Runs in the harness's drives prefix: A: removable with a folder, B:
// removable holding only a file, D: a CD drive, M: fixed and labelled
// "System", N: a network drive, P: a fixed work drive for tests.
namespace {

struct DriveCase {
    // The whole item text, label in brackets included, because Find is given it to look the drive
    // up.
    const wchar_t* text;
    int image;
    bool childrenFlag;
};

class DriveItemTest : public testing::TestWithParam<DriveCase> {};

TEST_P(DriveItemTest, TextImageAndChildrenFlagFollowTheDrive)
{
    TreeWindow window;
    window.Tree().InitImageList();
    window.Tree().InsertDrives();
    const DriveCase& drive = GetParam();
    HTREEITEM item = window.Find({drive.text});
    ASSERT_NE(item, nullptr) << testing::PrintToString(std::wstring(drive.text));
    // Starting at -1 keeps an image that was not filled in from passing as image 0.
    int image = -1, selectedImage = -1;
    ASSERT_TRUE(window.Tree().GetItemImage(item, image, selectedImage));
    EXPECT_EQ(image, drive.image);
    EXPECT_EQ(selectedImage, drive.image);
    // Only a flag of exactly 1 counts as having children; B: holds just a file, so it must give
    // another value.
    EXPECT_EQ(window.Tree().GetItemChildrenFlag(item) == 1, drive.childrenFlag);
    EXPECT_EQ(window.Tree().GetParentItem(item), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fixture, DriveItemTest,
                         testing::Values(DriveCase{L"A:", kImageDriveFloppy, true},
                                         DriveCase{L"B:", kImageDriveRemovable, false},
                                         DriveCase{L"D:", kImageDriveCdrom, true},
                                         DriveCase{L"M: [System]", kImageDriveFixed, true},
                                         DriveCase{L"N: [Share<U+0009><U+202E>evil]", kImageDriveFixed, true}),
                         [](const testing::TestParamInfo<DriveCase>& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // drive letter stands for the text: "M: [System]" becomes M. Two
                             // cases with the same letter would clash.
                             return std::string(1, static_cast<char>(info.param.text[0]));
                         });

TEST(Drives, AppearInLetterOrderWithTheirFirstLevel)
{
    TreeWindow window;
    window.Tree().InsertDrives();
    std::wstring letters;
    // The first character is the drive letter, with or without a label after it.
    for (const std::wstring& text : window.ChildTexts(TVI_ROOT))
        letters += text[0];
    // The exact string fails on a missing, extra or misplaced drive, so C: and Y: must exist in
    // the prefix too, besides the drives listed above.
    EXPECT_EQ(letters, L"ABCDMNPY");
    EXPECT_EQ(window.ChildTexts(window.Find({L"A:"})), std::vector<std::wstring>{L"Disk"});
    EXPECT_TRUE(window.ChildTexts(window.Find({L"B:"})).empty());
    EXPECT_NE(window.Find({L"M: [System]", L"Windows"}), nullptr);
    EXPECT_NE(window.Find({L"M: [System]", L"Data"}), nullptr);
    // Only the first level is listed at start.
    EXPECT_EQ(window.Find({L"M: [System]", L"Windows", L"System32"}), nullptr);
}

TEST(Drives, ImageListHoldsSevenImages)
{
    TreeWindow window;
    window.Tree().InitImageList();
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(window.Tree().SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 7);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
}

// At 100, 150 and 200 % scaling: icons at the small-icon size, from frames
// drawn at that size; rows taller than the check box by a margin, and an
// indent wider than it.
TEST(TreeImages, AreMadeForEachDpi)
{
    struct Case {
        UINT dpi;
        int icon, checkBox, minRow, indent;
    };
    // The check box leaves a margin in each row and indent: at 144 DPI a box of 20 has a row of at
    // least 26 and an indent of 29, so 6 and 9 pixels are left over.
    for (const Case& test : {Case{96, 16, 13, 16, 19}, Case{144, 24, 20, 26, 29}, Case{192, 32, 26, 32, 38}}) {
        TreeImages images;
        ASSERT_TRUE(images.Build(test.dpi, true)) << test.dpi;
        EXPECT_EQ(images.Metrics().iconSize, test.icon) << test.dpi;
        EXPECT_EQ(images.Metrics().checkBoxSize, test.checkBox) << test.dpi;
        EXPECT_EQ(images.Metrics().minRowHeight, test.minRow) << test.dpi;
        EXPECT_EQ(images.Metrics().indent, test.indent) << test.dpi;
        int cx = 0, cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(images.Icons(), &cx, &cy));
        EXPECT_EQ(cx, test.icon);
        EXPECT_EQ(cy, test.icon);
        EXPECT_EQ(ImageList_GetImageCount(images.Icons()), 7);
        ASSERT_TRUE(ImageList_GetIconSize(images.CheckBoxes(), &cx, &cy));
        EXPECT_EQ(cx, test.checkBox);
        // State image 0 means no image to a tree view, so unticked is 1 and ticked is 2, which
        // makes three with the unused first one.
        EXPECT_EQ(ImageList_GetImageCount(images.CheckBoxes()), 3);

        // The control's rows and indent fit them.
        TreeWindow window;
        window.Tree().ApplyDpi(test.dpi);
        // The row height is a lower bound, so a taller row passes, while the indent must match
        // exactly.
        EXPECT_GE(window.Tree().SendMessage(TVM_GETITEMHEIGHT), test.minRow) << test.dpi;
        EXPECT_EQ(window.Tree().SendMessage(TVM_GETINDENT), test.indent) << test.dpi;
    }
}

// Each frame is drawn at its size: loading the icon at 24 pixels gives the
// 24-pixel frame, not the 32-pixel one scaled.
TEST(TreeImages, LoadTheFrameDrawnForTheSize)
{
    for (int size : {16, 20, 24, 32, 40, 48, 64}) {
        HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_FOLDER_CLOSED), RT_GROUP_ICON);
        ASSERT_NE(group, nullptr);
        auto* directory = static_cast<BYTE*>(LockResource(LoadResource(nullptr, group)));
        // The lookup settles for the closest frame when the size is absent, so only the width read
        // below shows that the exact one exists.
        const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        HRSRC frame = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_ICON);
        ASSERT_NE(frame, nullptr) << size;
        // The cast needs frames stored as bitmaps, which begin with this header. The width is
        // compared because an icon's biHeight covers colour and mask together and is twice the
        // size.
        const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, frame)));
        EXPECT_EQ(header->biWidth, size);
    }
}

TEST(ItemPath, DriveRootSecondLevelAndTheHiddenRoot)
{
    TreeWindow window;
    window.Tree().InsertDrives();
    HTREEITEM windows = window.Find({L"M: [System]", L"Windows"});
    ASSERT_NE(windows, nullptr);
    // System32 lies on the second level, which InsertDrives leaves out, so Windows must be listed
    // before its path can be asked for.
    ListNow(window.Tree(), windows);
    EXPECT_EQ(window.Path(window.Find({L"M: [System]"})), L"M:\\");
    // The label belongs to the item's text alone; the path keeps the letter, colon and backslash.
    EXPECT_EQ(window.Path(window.Find({L"N: [Share<U+0009><U+202E>evil]"})), L"N:\\");
    EXPECT_EQ(window.Path(window.Find({L"M: [System]", L"Windows", L"System32"})), L"M:\\Windows\\System32\\");
    EXPECT_EQ(window.Path(TVI_ROOT), L"");
    EXPECT_EQ(window.Path(nullptr), L"");
}

} // namespace
