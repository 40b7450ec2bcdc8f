#include "size/SizeEngine.h"

#include "framework/DirectoryEntry.h"

#include <string>
#include <vector>

namespace {

// One folder being listed: its open search, where its prefix ends in the
// shared path, and the entry fetched but not yet handled.
struct Level {
    UniqueFindHandle search;
    size_t prefixLength = 0;
    WIN32_FIND_DATAW entry{};
    bool entryPending = true;
};

// Basic info skips the short name, and a large fetch asks for more entries
// per call; the four fields the walk reads are the same.
bool OpenLevel(const std::wstring& prefix, Level& level)
{
    std::wstring pattern = prefix + L'*';
    level.search.reset(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &level.entry, FindExSearchNameMatch,
                                        nullptr, FIND_FIRST_EX_LARGE_FETCH));
    level.prefixLength = prefix.size();
    level.entryPending = true;
    return level.search.is_valid();
}

} // namespace

// Depth first with an explicit stack rather than recursion: a folder tree can
// nest deeper than the worker's stack could follow (Wine enforces no MAX_PATH).
// Files are added in the same order as a recursive walk would add them.
void CSizeEngine::ScanFolder(CString path)
{
    std::wstring prefix(path.GetString(), static_cast<size_t>(path.GetLength()));
    if (prefix.empty() || prefix.back() != L'\\')
        prefix += L'\\';

    std::vector<Level> levels(1);
    if (!OpenLevel(prefix, levels.back()))
        return;

    while (!levels.empty()) {
        Level& level = levels.back();
        if (!level.entryPending && !FindNextFileW(level.search.get(), &level.entry)) {
            levels.pop_back();
            continue;
        }
        level.entryPending = false;
        if (m_cancel)
            return;

        const WIN32_FIND_DATAW& entry = level.entry;
        if (IsDotEntry(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            prefix.resize(level.prefixLength);
            prefix += entry.cFileName;
            prefix += L'\\';
            Level child;
            if (OpenLevel(prefix, child))
                levels.push_back(std::move(child)); // invalidates level; not used again this round
            continue;
        }
        m_total += (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    }
}
