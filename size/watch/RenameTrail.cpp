#include "size/watch/RenameTrail.h"

#include <utility>

namespace {

// A few hundred renames are kept; older ones fall off the trail.
constexpr size_t kRenamesKept = 256;
// How long one half of a move waits for the other.
constexpr ULONGLONG kHalfWaitMs = 2000;

bool StartsWithFolder(std::wstring_view path, std::wstring_view folder)
{
    return path.size() > folder.size() && path[folder.size()] == L'\\' &&
           CompareStringOrdinal(path.data(), static_cast<int>(folder.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

void RenameTrail::Renamed(std::wstring from, std::wstring to)
{
    if (from.empty() || to.empty())
        return;
    if (m_renames.size() == kRenamesKept)
        m_renames.pop_front();
    m_renames.push_back(Rename{std::move(from), std::move(to)});
}

std::optional<std::wstring> RenameTrail::TakeHalf(std::deque<Half>& halves, ULONGLONG nowMs)
{
    while (!halves.empty() && nowMs - halves.front().atMs > kHalfWaitMs)
        halves.pop_front();
    if (halves.empty())
        return std::nullopt;
    std::wstring path = std::move(halves.front().path);
    halves.pop_front();
    return path;
}

void RenameTrail::MovedAway(std::wstring from, ULONGLONG nowMs)
{
    if (std::optional<std::wstring> to = TakeHalf(m_in, nowMs))
        Renamed(std::move(from), std::move(*to));
    else if (m_away.size() < kRenamesKept)
        m_away.push_back(Half{std::move(from), nowMs});
}

void RenameTrail::MovedIn(std::wstring to, ULONGLONG nowMs)
{
    if (std::optional<std::wstring> from = TakeHalf(m_away, nowMs))
        Renamed(std::move(*from), std::move(to));
    else if (m_in.size() < kRenamesKept)
        m_in.push_back(Half{std::move(to), nowMs});
}

std::optional<std::wstring> RenameTrail::NameNow(std::wstring_view path) const
{
    std::wstring now(path);
    bool renamed = false;
    // In order: a folder renamed twice goes from its first name to its
    // second, and then on to its third.
    for (const Rename& rename : m_renames) {
        if (StartsWithFolder(now, rename.from)) {
            now = rename.to + now.substr(rename.from.size());
            renamed = true;
        }
    }
    if (!renamed)
        return std::nullopt;
    return now;
}
