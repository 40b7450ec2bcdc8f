#pragma once

#include "framework/ImageList.h"
#include "res/resource.h"

#include <windows.h>

#include <iterator>

// Images of the tree's image list, in the order the icons are loaded.
enum TreeImage : int {
    kImageFolderClosed = 0,
    kImageFolderOpen = 1,
    kImageDriveCdrom = 2,
    kImageDriveRemovable = 3,
    kImageDriveFloppy = 4,
    kImageDriveFixed = 5,
    kImageComputer = 6,
};

// The icon of each image, in image order: the one table both are read from.
struct TreeIcon {
    TreeImage image;
    int resourceId;
};
constexpr TreeIcon kTreeIcons[] = {
    {kImageFolderClosed, IDI_FOLDER_CLOSED}, {kImageFolderOpen, IDI_FOLDER_OPEN},
    {kImageDriveCdrom, IDI_DRIVE_CDROM},     {kImageDriveRemovable, IDI_DRIVE_REMOVABLE},
    {kImageDriveFloppy, IDI_DRIVE_FLOPPY},   {kImageDriveFixed, IDI_DRIVE_FIXED},
    {kImageComputer, IDI_COMPUTER},
};
constexpr bool IconsInImageOrder()
{
    for (int index = 0; index < static_cast<int>(std::size(kTreeIcons)); ++index) {
        if (kTreeIcons[index].image != index)
            return false;
    }
    return true;
}
static_assert(IconsInImageOrder(), "an image's index is its place in the icon table");

// What the tree's rows are made of at one DPI: the icons at the small-icon
// size, check boxes as the control draws them (13 pixels at 96 DPI, scaled),
// rows tall enough for both with a margin, so a check box never touches the
// rows around it, and an indent wider than the check box, so the lines of
// a level never run into the boxes of the level above.
struct TreeMetrics {
    int iconSize = 16;
    int checkBoxSize = 13;
    int minRowHeight = 16;
    int indent = 19;
};

TreeMetrics TreeMetricsForDpi(UINT dpi);

// The tree's folder and drive icons made for one DPI, loaded from the frame
// drawn for that size, and when asked its check boxes too (blank, unticked,
// ticked). Owns its image lists.
class TreeImages {
public:
    bool Build(UINT dpi, bool withCheckBoxes);

    HIMAGELIST Icons() const { return m_icons.GetSafeHandle(); }
    // Null when not asked for: the control's own check boxes stand.
    HIMAGELIST CheckBoxes() const { return m_checkBoxes.GetSafeHandle(); }
    const TreeMetrics& Metrics() const { return m_metrics; }
    // The DPI they were made for; 0 before they are made.
    UINT Dpi() const { return m_dpi; }

private:
    bool BuildCheckBoxes();

    TreeMetrics m_metrics;
    UINT m_dpi = 0;
    CImageList m_icons;
    CImageList m_checkBoxes;
};
