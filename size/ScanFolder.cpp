#include "size/SizeEngine.h"

#include "framework/DirectoryListing.h"
#include "framework/Wow64RedirectionOff.h"
#include "size/WalkStep.h"

#include <string>
#include <vector>

namespace {

// One folder being listed, and where its prefix ends in the shared path.
struct Level {
    DirectoryListing listing;
    size_t prefixLength = 0;
};

} // namespace

// Depth first with an explicit stack rather than recursion: a folder tree can
// nest deeper than the worker's stack could follow. Files are added in the
// same order as a recursive walk would add them. The listings use
// extended-length paths, so folders past MAX_PATH are counted on Windows too,
// and see System32 itself, not WOW64's stand-in.
void CSizeEngine::ScanFolder(CString path)
{
    std::wstring prefix(path.GetString(), static_cast<size_t>(path.GetLength()));
    if (prefix.empty() || prefix.back() != L'\\')
        prefix += L'\\';

    const Wow64RedirectionOff redirectionOff;
    std::vector<Level> levels(1);
    // Basic info and a large fetch: no short names, more entries per call.
    if (!levels.back().listing.Open(prefix, FIND_FIRST_EX_LARGE_FETCH))
        return;
    levels.back().prefixLength = prefix.size();

    while (!levels.empty()) {
        const WIN32_FIND_DATAW* entry = levels.back().listing.Next();
        if (!entry) {
            levels.pop_back();
            continue;
        }
        if (m_cancel)
            return;
        const WalkStep step = WalkStepOf(*entry);
        if (step == WalkStep::PassOver)
            continue;
        if (step == WalkStep::Enter) {
            prefix.resize(levels.back().prefixLength);
            prefix += entry->cFileName;
            prefix += L'\\';
            Level child;
            if (child.listing.Open(prefix, FIND_FIRST_EX_LARGE_FETCH)) {
                child.prefixLength = prefix.size();
                levels.push_back(std::move(child));
            }
            continue;
        }
        m_total += (static_cast<uint64_t>(entry->nFileSizeHigh) << 32) | entry->nFileSizeLow;
    }
}
