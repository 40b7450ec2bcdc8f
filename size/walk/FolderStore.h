#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What was counted below one folder: the bytes of its files, and how many
// files and folders (the folder itself not among them) lie below it. A
// figure whose counts are not known (none was ever kept without them, but a
// caller may say so) shows only its bytes.
struct FolderFigures {
    uint64_t bytes = 0;
    uint32_t files = 0;
    uint32_t folders = 0;
    bool counted = true;
};

// What a store may hold. A system drive holds 150,000 to 500,000 folders,
// a large data drive a few million: the default takes 4,194,304 folders
// (some 150 MB with their names) before anything is let go.
struct FolderStoreBudget {
    size_t folders = size_t{1} << 22;
    size_t nameCharacters = size_t{64} << 20;
};

// The one store of the figures that walks and file tables have counted:
// a tree of folder names, each with a link to its parent and its figures,
// so that a folder costs its name and 24 bytes, and a path is resolved one
// name at a time. Shared by the walking threads, a table's thread and the
// window's thread under one lock.
//
// The topmost selected folders are pinned: they and the names above them
// stay whatever the budget. When the budget is reached, the deepest
// folders go first, and from then on nothing as deep is kept; a folder
// finishes after the folders below it, so no folder is left without its
// figure while one below it has its own.
class FolderStore {
public:
    explicit FolderStore(const FolderStoreBudget& budget = {});
    ~FolderStore();
    FolderStore(const FolderStore&) = delete;
    FolderStore& operator=(const FolderStore&) = delete;

    // A folder's path with or without its final backslash; names are
    // matched exactly, as the walk met them.
    bool Find(std::wstring_view folder, FolderFigures& figures) const;
    // Each folder's figures, all under one lock (a paint's rows in view).
    void FindEach(std::span<const std::wstring_view> folders, std::span<std::optional<FolderFigures>> figures) const;

    // Calls visit for folder and each folder below it that has figures,
    // each before the folders below it and siblings in the order they came
    // in, or in the one order puts them in; with its path (ending in a
    // backslash) and its parent's figures (none for folder itself). All
    // under the lock, so visit and order must be quick. A folder without
    // figures is passed over with what lies below it.
    using FolderVisit = void (*)(std::wstring_view path, const FolderFigures& figures,
                                 const FolderFigures* parent, void* context);
    struct VisitChild {
        std::wstring_view name;
        uint64_t bytes = 0;
        // The store's own; order keeps it with its child.
        uint32_t node = 0;
    };
    using ChildOrder = void (*)(std::wstring_view parentPath, std::span<VisitChild> children, void* context);
    void VisitBelow(std::wstring_view folder, FolderVisit visit, void* context, ChildOrder order = nullptr) const;

    // Kept unless the walk was let go (the flag is read under the lock, so
    // that nothing a dropped walk finishes outlives the pruning after its
    // cancel), or the budget refuses a folder this deep.
    void Keep(std::wstring_view folder, const FolderFigures& figures, const std::atomic<bool>& letGo);

    // The selection changed: these are pinned, and only what lies at or
    // below one of them stays.
    void KeepOnlyBelow(std::span<const std::wstring> topmost);
    // Every figure goes; the pinned folders stay pinned.
    void Clear();
    // The disk changed in folder: its figures go, and those of every
    // folder above it; with below, those of every folder below it too (it
    // went). The others stay.
    void Forget(std::wstring_view folder, bool below);
    // The same for many folders at once: those in gone go with what lies
    // below them. One pass over the store for all of them, however many
    // folders a delete took away.
    void Forget(std::span<const std::wstring> changed, std::span<const std::wstring> gone);

    // Folders with figures.
    size_t Count() const;
    // The memory the store holds for its folders, their names left out.
    size_t BytesBesideNames() const;
    // Changes whenever a figure changes, so a view knows to draw anew.
    uint64_t Generation() const { return m_generation.load(std::memory_order_relaxed); }

private:
    struct Node;
    class Names;
    class Nodes;
    // The node of folder, each name on the way made where missing unless
    // the budget refuses (a pin is never refused); kNone when refused.
    uint32_t Resolve(std::wstring_view folder, bool pinning, size_t& depth);
    // The node of folder, or kNone.
    uint32_t Lookup(std::wstring_view folder) const;
    uint32_t Child(uint32_t parent, std::wstring_view name) const;
    uint32_t AddChild(uint32_t parent, std::wstring_view name, size_t depth, bool pinning);
    bool MakeRoom(size_t depth, size_t nameLength);
    std::vector<uint16_t> Depths() const;
    std::vector<uint8_t> AncestorsOfPinned() const;
    // The pinned folders, what lies below them (its figures too, unless
    // those go as well) and the names above them stay; the rest is freed.
    void KeepPinnedOnly(bool figuresBelowToo);
    // Frees a node; the caller rehashes.
    void Free(uint32_t node);
    void Rehash(size_t slots);
    void CompactNames();
    size_t SlotOf(uint32_t parent, std::wstring_view name) const;

    const FolderStoreBudget m_budget;
    mutable std::mutex m_mutex;
    std::unique_ptr<Nodes> m_nodes;
    std::unique_ptr<Names> m_names;
    std::vector<uint32_t> m_slots;
    size_t m_live = 0;
    size_t m_kept = 0;
    uint32_t m_freeHead;
    // Folders this deep (a drive's root is 0) are no longer kept, once the
    // budget let the deepest go; pinned ones always are.
    size_t m_depthLimit = SIZE_MAX;
    std::atomic<uint64_t> m_generation{0};
};
