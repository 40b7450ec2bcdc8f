#pragma once

#include "framework/CString.h"
#include "tree/ItemIndex.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the start-folder resolver asks of the tree, and all it may do to it:
// read the record of items, have a level listed (the listing comes later),
// ask whether it still is, tick a folder found, and make the first found
// the caret in view.
class StartFolderTree {
public:
    virtual const ItemIndex& Items() const = 0;
    virtual void ListLevel(HTREEITEM level) = 0;
    virtual bool IsListing(HTREEITEM level) const = 0;
    virtual void TickFound(HTREEITEM folder) = 0;
    virtual void ShowFirstFound(HTREEITEM folder) = 0;

protected:
    ~StartFolderTree() = default;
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
    using MissingFoldersNotice = std::function<void(const std::vector<CString>& missing)>;

    void Start(const std::vector<CString>& arguments, MissingFoldersNotice notice, StartFolderTree& tree);
    // One level further for every folder whose level has been listed.
    void Advance(StartFolderTree& tree);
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
    bool AdvanceOne(Folder& folder, StartFolderTree& tree);

    std::vector<Folder> m_folders;
    MissingFoldersNotice m_notice;
};
