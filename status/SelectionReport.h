#pragma once

#include "framework/CString.h"
#include "size/engine/SizeEngine.h"
#include "size/walk/FolderStore.h"
#include "status/SelectionSession.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The size a row shows after a folder's name, as the status line writes a
// size ("0.00 KB" for an empty folder, which has been measured all the same).
CString RowSizeText(const FolderFigures& figures);

// The lines a folder's tooltip shows below its path: the size with its
// bytes, then the files and folders counted in it (when a walk counted
// them): "3.50 KB (3,584 bytes)\n12 files, 3 folders".
CString FiguresDetailsText(const FolderFigures& figures);

// The mark before a row's size that can go stale (its folder's changes are
// not followed), and the tooltip's line that says why.
constexpr const wchar_t* kNotFollowedMark = L"* ";
CString NotFollowedText(NotFollowed why);

// What a folder still being counted shows instead.
constexpr const wchar_t* kCountingText = L"counting\u2026";

// What Ctrl+C copies: a line for each topmost ticked folder (its path, a
// tab, its size in bytes, a tab, the size as the status line writes it;
// "counting…" in place of both while it is not measured yet), then the
// status line as it reads now. Lines end in CR LF, as the clipboard's text
// does.
std::wstring SelectionCopyText(const SelectionSession& session);

// A part's share of a whole, to a tenth of a percent rounded half up:
// "23.4 %"; empty for a whole of 0 bytes.
std::wstring ShareText(uint64_t part, uint64_t whole);

// The order a view shows each folder's children in: the names it shows
// of a folder's children, in their listing's order (none for a folder it
// does not show), and whether it sorts them by size.
struct ChildrenOrder {
    std::function<std::vector<std::wstring>(std::wstring_view folder)> listed;
    bool bySize = false;
};

// What Copy Sizes copies: a header line, then a line for the folder and one
// for each folder below it that has been measured, parents first, each
// with its path, bytes, files, folders and share of its parent's bytes
// ("23.4 %"; none for the folder itself), tab-separated. Lines end in CR LF.
// Siblings come as the view shows them: the listed ones in their order,
// then the others as the store holds them; sorted by size, all of them
// biggest first, equal sizes in that order.
std::wstring SizesCopyText(const FolderStore& store, const CString& folder, const ChildrenOrder& order = {});
