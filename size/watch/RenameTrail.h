#pragma once

#include <windows.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

// The folders renamed or moved below the watched ones, in the order it
// happened. Wine goes on telling of the changes in a folder by the path it
// had when it was first followed, whatever it was renamed to since; the
// trail gives such a path its name now. On Windows the paths told are right
// already, and a former path that is there again only costs a second name
// for one change.
class RenameTrail {
public:
    // Full paths, without a trailing backslash.
    void Renamed(std::wstring from, std::wstring to);
    // The two halves of one move, told apart by two watches (a folder moved
    // from one watched folder into another) or two notices: a half waits
    // for its other one for a moment, and the first that comes is taken.
    void MovedAway(std::wstring from, ULONGLONG nowMs);
    void MovedIn(std::wstring to, ULONGLONG nowMs);
    // The path as the trail names it now; none when no rename touches it.
    std::optional<std::wstring> NameNow(std::wstring_view path) const;

private:
    struct Rename {
        std::wstring from;
        std::wstring to;
    };
    struct Half {
        std::wstring path;
        ULONGLONG atMs;
    };
    std::optional<std::wstring> TakeHalf(std::deque<Half>& halves, ULONGLONG nowMs);

    std::deque<Rename> m_renames;
    std::deque<Half> m_away;
    std::deque<Half> m_in;
};
