#pragma once

#include "framework/Static.h"
#include "status/SelectionSession.h"
#include "status/StatusLine.h"
#include "tree/control/FolderTreeCtrl.h"

#include <windows.h>

// Posted to the owner by the size engine's worker when a run has finished.
constexpr UINT WM_APP_RUN_FINISHED = WM_APP + 2;

// Posted to the owner by the engine's watch thread when the disk changed
// below the selection, and by the status itself when gathered changes are
// due.
constexpr UINT WM_APP_DISK_CHANGED = WM_APP + 11;

// Changes that stream in are measured again at most once in this long.
constexpr DWORD kDiskChangeGatherMs = 500;

// How long after a run of changes began the next may begin: at least
// kDiskChangeGatherMs, and four times what the last such run took (the run
// and three times as long without one), so that a busy folder whose walk is
// long is walked at most a quarter of the time.
inline DWORD DiskChangeGapMs(DWORD lastRunMs)
{
    constexpr DWORD kRunShare = 4;
    return lastRunMs > kDiskChangeGatherMs / kRunShare ? lastRunMs * kRunShare : kDiskChangeGatherMs;
}

// What the tree's selection weighs, for the window that owns the tree and
// the status line: the selection session with its size engine, the line it
// writes (a static control), the brief hold-back after a hand-off on a timer
// of the owner's, and the engine's word that a run finished, posted to the
// owner. The owner hands its timers and that message on to Update and
// OnTimer.
class SelectionStatus {
public:
    // The engine's options: the defaults, unless a test chooses.
    explicit SelectionStatus(const SizeEngineOptions& options = {}) : m_session(options) {}
    // Before the tree is filled: the line, and the window the timer and the
    // engine's notice go to.
    void Attach(HWND owner, CStatic* line);
    // The tree's events, set so that each new selection is measured, its
    // folders' sizes shown in their rows and tooltips, and Ctrl+C copies it.
    void Follow(CFolderTreeCtrl& tree);

    // The line refreshed now, and again once a hold-back is over; the
    // tree's rows drawn anew when the sizes known have changed.
    void Update();
    // The sizes of ticked rows, each once a walk or a table has finished
    // its folder (empty until then), under one look-up.
    void SizesOf(std::span<const std::wstring_view> folders, std::span<FolderSize> sizes) const;
    // A folder's tooltip lines: its figures once known, or, for a ticked
    // one, that the count goes on.
    CString DetailsOf(const CString& path, bool ticked) const;
    // The selection on the clipboard, as SelectionCopyText writes it.
    bool CopySelection() const;
    // The owner's timers: the hold-back's own is stopped; each refreshes
    // the line.
    void OnTimer(UINT_PTR id);
    // WM_APP_DISK_CHANGED: what changed is forgotten and measured again,
    // unless a run of changes started less than DiskChangeGapMs ago (then
    // they wait for a timer, which posts the message again, and the line
    // says "counting…"). The
    // folders whose entries changed, for the tree to list again, what went
    // and what was renamed; nothing while they wait.
    FollowedChanges FollowDiskChanges();
    // Closing: the walks are let go, without waiting (the owner lets the
    // listings go at the same moment, so the process waits one bound).
    void CancelWalks() { m_session.Engine().CancelAll(); }

    const SelectionSession& Session() const { return m_session; }
    SelectionSession& Session() { return m_session; }

private:
    void NoteChangesRunEnd();
    void FollowHeldStatus();
    void RedrawIfSizesChanged();

    SelectionSession m_session;
    StaticStatusLine m_line;
    HWND m_owner = nullptr;
    HWND m_treeWindow = nullptr;
    uint64_t m_drawnSizes = 0;
    bool m_changesWait = false;
    bool m_changesRan = false;
    DWORD m_changesRanAt = 0;
    // The run of changes under way is timed when it ends; the last one's
    // time sets the gap before the next.
    bool m_changesRunning = false;
    DWORD m_lastChangesRunMs = 0;
};
