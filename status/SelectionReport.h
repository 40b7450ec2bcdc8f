#pragma once

#include "framework/CString.h"
#include "size/walk/FolderStore.h"
#include "status/SelectionSession.h"

#include <string>

// The size a row shows after a folder's name, as the status line writes a
// size ("0.00 KB" for an empty folder, which has been measured all the same).
CString RowSizeText(const FolderFigures& figures);

// The lines a folder's tooltip shows below its path: the size with its
// bytes, then the files and folders counted in it (when a walk counted
// them): "3.50 KB (3,584 bytes)\n12 files, 3 folders".
CString FiguresDetailsText(const FolderFigures& figures);

// What a folder still being counted shows instead.
constexpr const wchar_t* kCountingText = L"counting\u2026";

// What Ctrl+C copies: a line for each topmost ticked folder (its path, a
// tab, its size in bytes, a tab, the size as the status line writes it;
// "counting…" in place of both while it is not measured yet), then the
// status line as it reads now. Lines end in CR LF, as the clipboard's text
// does.
std::wstring SelectionCopyText(const SelectionSession& session);

// What Copy Sizes copies: a header line, then a line for the folder and one
// for each folder below it that has been measured, parents first, each
// with its path, bytes, files, folders and share of its parent's bytes
// ("23.4 %"; none for the folder itself), tab-separated. Lines end in CR LF.
std::wstring SizesCopyText(const FolderStore& store, const CString& folder);
