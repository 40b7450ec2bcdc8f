#pragma once

#include "framework/CString.h"
#include "tree/rules/ItemIndex.h"
#include "tree/rules/ListingState.h"

#include <commctrl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the tree is to do next for the command line's folders: levels to
// list (as a press lists them, without waiting), folders found, to tick as
// a press on their boxes would, their ancestors opened, and once every
// name is resolved the first found, to make the caret in view, and the
// names not found, told this once.
struct StartFolderSteps {
    std::vector<HTREEITEM> levelsToList;
    std::vector<HTREEITEM> foldersToTick;
    HTREEITEM firstToShow = nullptr;
    std::optional<std::vector<CString>> missing;
};

// The child of parent named name, the exact name first, then one that
// differs only in letter case (Windows names are alike whatever their
// case); a drive is named by its letter and colon. Null when none.
HTREEITEM FindChildNamed(const ItemIndex& items, HTREEITEM parent, std::wstring_view name);

// The folders named on the command line, on their way to their items,
// without a window: each argument made a full folder path, each folder
// found one level per listing (the level listed again first: it may have
// gained the next one since it was listed), and the ones not found told
// once, when every name is resolved. Nothing waits for a drive that does
// not answer: its folders stay unresolved until it does.
class StartFolders {
public:
    StartFolderSteps Start(const std::vector<CString>& arguments, const ItemIndex& items,
                           const ListingState& listings);
    // One level further for every folder whose level has been listed; asked
    // again once the levels to list are asked for (one may have come at once).
    StartFolderSteps Advance(const ItemIndex& items, const ListingState& listings);
    bool IsResolving() const { return !m_folders.empty(); }

private:
    // A folder on its way to its item: the full path, the item of the level
    // found so far, where the next name starts, and whether that level's
    // listing has been asked for.
    struct Folder {
        CString argument;
        std::wstring path;
        HTREEITEM level = nullptr;
        size_t next = 3;
        bool listed = false;
        bool done = false;
    };
    bool AdvanceOne(Folder& folder, const ItemIndex& items, const ListingState& listings, StartFolderSteps& steps);

    std::vector<Folder> m_folders;
};
