#include "app/SelectionStatus.h"

#include "framework/Clipboard.h"
#include "status/SelectionReport.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// Timers of the owner's, beside the one that follows the running total.
constexpr UINT_PTR kStatusHoldTimerId = 0x51C7;
constexpr UINT_PTR kDiskChangeTimerId = 0x51C8;

// The engine is told of the owner's window handle as it is now, never of an
// object: a walk that outlives the window posts to a handle, which then
// fails quietly.
void SelectionStatus::Attach(HWND owner, CStatic* line)
{
    m_owner = owner;
    m_line.Attach(line);
    m_session.SetSink(line ? &m_line : nullptr);
    m_session.Engine().SetFinishedNotice(
        [](void* window) { PostMessageW(static_cast<HWND>(window), WM_APP_RUN_FINISHED, 0, 0); }, owner);
    m_session.Engine().SetDiskChangeNotice(
        [](void* window) { PostMessageW(static_cast<HWND>(window), WM_APP_DISK_CHANGED, 0, 0); }, owner);
}

void SelectionStatus::Follow(CFolderTreeCtrl& tree)
{
    // The running walk is about to be replaced: stopped first, its threads
    // no longer compete with the marking for the processor.
    tree.onSelectionChanging = [this] { m_session.Engine().CancelRun(); };
    tree.onSelectionChanged = [this](std::vector<CString> topmost, SelectionCause cause) {
        if (cause == SelectionCause::Listing)
            m_session.HandOffIfChanged(std::move(topmost));
        else
            m_session.HandOff(std::move(topmost));
        FollowHeldStatus();
        RedrawIfSizesChanged();
    };
    tree.onRefresh = [this] { m_session.ForgetSizes(); };
    tree.onItemPressed = [this] { Update(); };
    tree.onCopy = [this] { CopySelection(); };
    tree.onCopySizes = [this](const CString& folder, const CFolderTreeCtrl::ListedChildren& listed, bool bySize) {
        CopyTextToClipboard(m_owner, SizesCopyText(m_session.Engine().Store(), folder, ChildrenOrder{listed, bySize}));
    };
    tree.sizesOfFolders = [this](std::span<const std::wstring_view> folders, std::span<FolderSize> sizes) {
        SizesOf(folders, sizes);
    };
    tree.detailsOfFolder = [this](const CString& path, bool ticked) { return DetailsOf(path, ticked); };
    // Its window is drawn anew when sizes change; nothing of the tree's own
    // is called back.
    m_treeWindow = tree.GetSafeHwnd();
}

// A run of changes that ended: what it took sets the gap before the next.
void SelectionStatus::NoteChangesRunEnd()
{
    if (m_changesRunning && !m_session.Engine().IsCounting()) {
        m_changesRunning = false;
        m_lastChangesRunMs = GetTickCount() - m_changesRanAt;
    }
}

void SelectionStatus::Update()
{
    NoteChangesRunEnd();
    m_session.UpdateStatus();
    FollowHeldStatus();
    RedrawIfSizesChanged();
}

void SelectionStatus::RedrawIfSizesChanged()
{
    const uint64_t sizes = m_session.Engine().Store().Generation();
    if (sizes == m_drawnSizes || !IsWindow(m_treeWindow))
        return;
    m_drawnSizes = sizes;
    PostMessageW(m_treeWindow, WM_APP_SIZES_CHANGED, 0, 0);
}

void SelectionStatus::SizesOf(std::span<const std::wstring_view> folders, std::span<FolderSize> sizes) const
{
    std::vector<std::optional<FolderFigures>> figures(folders.size());
    m_session.Engine().Store().FindEach(folders, figures);
    for (size_t at = 0; at < folders.size() && at < sizes.size(); ++at) {
        if (figures[at]) {
            CString text = RowSizeText(*figures[at]);
            if (m_session.Engine().WhyNotFollowed(folders[at]))
                text = CString(kNotFollowedMark) + text;
            sizes[at] = FolderSize{text, figures[at]->bytes};
        } else
            sizes[at] = FolderSize{};
    }
}

CString SelectionStatus::DetailsOf(const CString& path, bool ticked) const
{
    FolderFigures figures;
    if (m_session.Engine().FiguresOf(path, figures)) {
        CString details = FiguresDetailsText(figures);
        std::wstring_view folder(path.GetString(), static_cast<size_t>(path.GetLength()));
        if (const std::optional<NotFollowed> why = m_session.Engine().WhyNotFollowed(folder)) {
            details += L"\n";
            details += NotFollowedText(*why);
        }
        // The share of the folder it lies in, when that one is measured too.
        if (folder.ends_with(L'\\'))
            folder.remove_suffix(1);
        FolderFigures parent;
        const size_t cut = folder.rfind(L'\\');
        if (cut != std::wstring_view::npos && cut + 1 < folder.size() &&
            m_session.Engine().FiguresOf(CString(folder.data(), static_cast<int>(cut + 1)), parent) && parent.bytes > 0) {
            details += L"\n";
            details += ShareText(figures.bytes, parent.bytes).c_str();
            details += L" of its folder";
        }
        return details;
    }
    if (ticked && m_session.Engine().IsCounting())
        return kCountingText;
    return {};
}

bool SelectionStatus::CopySelection() const
{
    return CopyTextToClipboard(m_owner, SelectionCopyText(m_session));
}

void SelectionStatus::FollowHeldStatus()
{
    if (const DWORD left = m_session.HoldBackLeftMs(); left > 0 && m_owner)
        SetTimer(m_owner, kStatusHoldTimerId, left, nullptr);
}

void SelectionStatus::OnTimer(UINT_PTR id)
{
    if (id == kStatusHoldTimerId)
        KillTimer(m_owner, id);
    if (id == kDiskChangeTimerId) {
        KillTimer(m_owner, id);
        m_changesWait = false;
        PostMessageW(m_owner, WM_APP_DISK_CHANGED, 0, 0);
    }
    Update();
}

FollowedChanges SelectionStatus::FollowDiskChanges()
{
    if (m_changesWait)
        return {};
    NoteChangesRunEnd();
    const DWORD since = GetTickCount() - m_changesRanAt;
    // A run still going costs at least what it took so far: a change that
    // came meanwhile waits for its share too, rather than stopping it, so
    // that a run longer than the gap still ends.
    const DWORD gap = DiskChangeGapMs(m_changesRunning ? std::max(m_lastChangesRunMs, since) : m_lastChangesRunMs);
    if (m_changesRan && since < gap && m_owner) {
        m_changesWait = true;
        constexpr DWORD kShortestWaitMs = 50;
        SetTimer(m_owner, kDiskChangeTimerId, std::max(gap - since, kShortestWaitMs), nullptr);
        // The figure shown is old from the first notice on.
        m_session.SetChangesWaiting(true);
        m_session.UpdateStatus();
        return {};
    }
    m_session.SetChangesWaiting(false);
    FollowedChanges changed = m_session.Engine().ForgetDiskChanges();
    if (changed.Empty()) {
        m_session.UpdateStatus();
        return changed;
    }
    m_changesRan = true;
    m_changesRunning = true;
    m_changesRanAt = GetTickCount();
    m_session.HandOff(m_session.SelectedPaths(), false);
    FollowHeldStatus();
    RedrawIfSizesChanged();
    return changed;
}
