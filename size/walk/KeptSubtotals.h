#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// What a walk counted below one folder: the bytes of its files, and how
// many files and folders (the folder itself not among them) lie below it.
// A total that a file table gave has no counts.
struct FolderFigures {
    uint64_t bytes = 0;
    uint32_t files = 0;
    uint32_t folders = 0;
    bool counted = true;
};

// How many folders the subtotals keep at most; past it, folders are walked
// as if nothing were kept.
constexpr size_t kMaxKeptSubtotals = 200000;

// The totals of the folders that walks have finished, by full path (ending
// in a backslash), so that a later walk takes them instead of walking the
// folder again. Shared by the walking threads and the window's thread under
// one lock. Each folder costs at most 64 bytes beside its path: its figures
// and where its path lies (24 bytes), and two or four slots of the index.
class KeptSubtotals {
public:
    explicit KeptSubtotals(size_t capacity = kMaxKeptSubtotals) : m_capacity(capacity) {}
    KeptSubtotals(const KeptSubtotals&) = delete;
    KeptSubtotals& operator=(const KeptSubtotals&) = delete;

    bool Find(std::wstring_view folder, FolderFigures& figures) const;
    // Kept unless the cap is reached, or the walk was let go: the flag is
    // read under the lock, so that nothing a dropped walk finishes outlives
    // the pruning that follows its cancel.
    void Keep(std::wstring_view folder, const FolderFigures& figures, const std::atomic<bool>& letGo);
    // Keeps only the folders at or below one of these.
    void KeepOnlyBelow(const std::vector<std::wstring>& roots);
    void Clear();

    size_t Count() const;
    // The memory the figures and the index hold, paths left out.
    size_t BytesBesidePaths() const;
    // Changes whenever what is kept changes, so a view knows to draw anew.
    uint64_t Generation() const { return m_generation.load(std::memory_order_relaxed); }

private:
    struct Entry {
        uint64_t bytes;
        uint32_t pathStart;
        uint32_t pathLength;
        uint32_t files;
        uint32_t folders : 31;
        uint32_t counted : 1;
    };
    static_assert(sizeof(Entry) == 24, "a kept folder's own record is 24 bytes");
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;

    std::wstring_view PathOf(const Entry& entry) const;
    // The slot that holds folder, or the empty one where it would go.
    size_t SlotOf(std::wstring_view folder) const;
    void Insert(std::wstring_view folder, const FolderFigures& figures);
    void Rehash(size_t slots);

    const size_t m_capacity;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::vector<wchar_t> m_paths;
    std::vector<uint32_t> m_slots;
    std::atomic<uint64_t> m_generation{0};
};
