/*
 * Keeps figures for folders in a tree with one node for each name on a path, so that folders share
 * the nodes of the names above them. A hash table from parent and name to node turns a path into
 * its node, one name at a time. Nodes, names and slots change together under one mutex: Find, Keep
 * and the other entry points lock it, and helpers such as Resolve and MakeRoom count on that. When
 * the budget is full, Keep frees the deepest levels but spares pinned folders and the names above
 * them. Forget drops figures and leaves the nodes in place.
 */
#include "size/walk/FolderStore.h"

#include <algorithm>

namespace {

// Stands for no node: an empty slot, the parent of a path's first name, the end of the free list.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// A node's state word: its count of folders in the low bits, its flags in
// the high ones. A count past the bits saturates.
constexpr uint32_t kKeptFlag = 1u << 31;
constexpr uint32_t kCountedFlag = 1u << 30;
constexpr uint32_t kPinnedFlag = 1u << 29;
constexpr uint32_t kFreeFlag = 1u << 28;
// 2^28 - 1 = 268435455, the largest folder count a state word holds. Keep cuts a larger count to
// it, which would otherwise run into the flags.
constexpr uint32_t kFolderBits = kFreeFlag - 1;

// No name of a real folder comes near this; a longer one is not kept.
constexpr size_t kMaxNameLength = 4096;

// The parent's index goes into the hash, so the same name under two parents starts from different
// values. Characters are hashed as they are: two spellings that differ in case are two folders
// here.
size_t HashOf(uint32_t parent, std::wstring_view name)
{
    uint64_t hash = 14695981039346656037ull ^ (uint64_t{parent} * 0x9E3779B97F4A7C15ull);
    for (wchar_t character : name) {
        hash ^= static_cast<uint16_t>(character);
        hash *= 1099511628211ull;
    }
    // SlotOf uses only the low bits, so the high ones are folded into them.
    return static_cast<size_t>(hash ^ (hash >> 29));
}

// The names of a path one by one: "C:\a\b\" gives "C:", "a", "b"; a share's
// "\\server\share\a" gives "\\server", "share", "a".
class NameCursor {
public:
    // The cursor and the names it gives are views into the path, which must outlive them.
    explicit NameCursor(std::wstring_view path) : m_rest(path)
    {
        if (m_rest.starts_with(L"\\\\")) {
            // The search starts past the two leading backslashes, so the server keeps them in its
            // name. Without a further backslash the whole path is this one name.
            m_first = m_rest.substr(0, m_rest.find(L'\\', 2));
            m_rest.remove_prefix(m_first.size());
        }
    }

    bool Next(std::wstring_view& name)
    {
        if (!m_first.empty()) {
            name = m_first;
            m_first = {};
            return true;
        }
        // Skipping whole runs of backslashes means that doubled or trailing ones give no empty
        // name.
        while (!m_rest.empty() && m_rest.front() == L'\\')
            m_rest.remove_prefix(1);
        if (m_rest.empty())
            return false;
        name = m_rest.substr(0, m_rest.find(L'\\'));
        m_rest.remove_prefix(name.size());
        return true;
    }

private:
    std::wstring_view m_first;
    std::wstring_view m_rest;
};

} // namespace

// Eight bytes and four times four, with no padding. The node stores neither its depth nor its
// children; Depths and VisitBelow work these out from the parent links.
struct FolderStore::Node {
    uint64_t bytes;
    uint32_t files;
    uint32_t state;
    // The parent's node, kNone at a drive's root; the next free node once freed.
    uint32_t parent;
    // Where the name starts in Names. CompactNames gives it a new value, so it must not be held
    // across that call.
    uint32_t name;
};

// Nodes in chunks: growing never moves them, and no more than a chunk
// stands unused.
class FolderStore::Nodes {
    static_assert(sizeof(Node) == 24, "a folder's own record is 24 bytes");

public:
    static constexpr size_t kChunkBits = 12;
    static constexpr size_t kChunk = size_t{1} << kChunkBits;

    // The high bits of an index choose the chunk and the low 12 the place in it: index 5000 is
    // chunk 1, place 904.
    Node& operator[](uint32_t index) { return m_chunks[index >> kChunkBits][index & (kChunk - 1)]; }
    const Node& operator[](uint32_t index) const { return m_chunks[index >> kChunkBits][index & (kChunk - 1)]; }
    uint32_t Size() const { return m_size; }
    uint32_t Append()
    {
        if (m_size == m_chunks.size() * kChunk)
            m_chunks.push_back(std::make_unique<Node[]>(kChunk));
        return m_size++;
    }
    size_t Bytes() const { return m_chunks.size() * kChunk * sizeof(Node) + m_chunks.capacity() * sizeof(void*); }

private:
    std::vector<std::unique_ptr<Node[]>> m_chunks;
    uint32_t m_size = 0;
};

// Names one after another in chunks, each behind its length; a freed name
// stays where it was until the chunks are made anew.
class FolderStore::Names {
public:
    static constexpr size_t kChunkBits = 16;
    static constexpr size_t kChunk = size_t{1} << kChunkBits;

    // A position has its chunk in the high 16 bits and the offset of the length character in the
    // low 16. The view points into the chunk and dies with it when CompactNames replaces the
    // names.
    std::wstring_view Get(uint32_t at) const
    {
        const wchar_t* start = m_chunks[at >> kChunkBits].get() + (at & (kChunk - 1));
        return std::wstring_view(start + 1, static_cast<size_t>(*start));
    }
    // Whether the name fits in the chunk being filled.
    bool Fits(size_t length) const { return !m_chunks.empty() && m_usedInLast + length + 1 <= kChunk; }
    // The name must fit in one chunk together with its length, and the length in one wchar_t;
    // AddChild sees to both by refusing names over kMaxNameLength.
    uint32_t Add(std::wstring_view name)
    {
        if (!Fits(name.size())) {
            // A name never spans two chunks, so the unfilled end of the last one is lost and
            // counts as garbage.
            if (!m_chunks.empty())
                m_garbage += kChunk - m_usedInLast;
            m_chunks.push_back(std::make_unique<wchar_t[]>(kChunk));
            m_usedInLast = 0;
        }
        wchar_t* start = m_chunks.back().get() + m_usedInLast;
        *start = static_cast<wchar_t>(name.size());
        std::copy(name.begin(), name.end(), start + 1);
        const auto at = static_cast<uint32_t>(((m_chunks.size() - 1) << kChunkBits) | m_usedInLast);
        m_usedInLast += name.size() + 1;
        return at;
    }
    void Drop(uint32_t at) { m_garbage += Get(at).size() + 1; }
    size_t Characters() const { return m_chunks.size() * kChunk; }
    size_t Garbage() const { return m_garbage; }

private:
    std::vector<std::unique_ptr<wchar_t[]>> m_chunks;
    size_t m_usedInLast = 0;
    size_t m_garbage = 0;
};

FolderStore::FolderStore(const FolderStoreBudget& budget)
    : m_budget(budget), m_nodes(std::make_unique<Nodes>()), m_names(std::make_unique<Names>()), m_freeHead(kNone)
{
}

// Defined here, where Nodes and Names are complete types, as the unique_ptr members need to delete
// them.
FolderStore::~FolderStore() = default;

// Gives the slot that holds the child, or the empty slot where it belongs. The table must not be
// empty, its size must be a power of two for the mask to work, and it needs an empty slot for the
// search to end; AddChild keeps a quarter free.
size_t FolderStore::SlotOf(uint32_t parent, std::wstring_view name) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = HashOf(parent, name) & mask;; slot = (slot + 1) & mask) {
        const uint32_t index = m_slots[slot];
        if (index == kNone)
            return slot;
        const Node& node = (*m_nodes)[index];
        if (node.parent == parent && m_names->Get(node.name) == name)
            return slot;
    }
}

uint32_t FolderStore::Child(uint32_t parent, std::wstring_view name) const
{
    return m_slots.empty() ? kNone : m_slots[SlotOf(parent, name)];
}

// Builds the table afresh from the nodes in use. Slots are not cleared one by one, since an
// emptied slot in the middle of a probe run would hide the entries behind it.
void FolderStore::Rehash(size_t slots)
{
    m_slots.assign(slots, kNone);
    for (uint32_t index = 0; index < m_nodes->Size(); ++index) {
        const Node& node = (*m_nodes)[index];
        if (!(node.state & kFreeFlag))
            m_slots[SlotOf(node.parent, m_names->Get(node.name))] = index;
    }
}

// Puts the node at the head of the free list, linked through its parent field. Its slot still
// points to it, so the caller must Rehash before the next lookup, and must free the nodes below it
// as well, or their parent links would lead to a reused node.
void FolderStore::Free(uint32_t index)
{
    Node& node = (*m_nodes)[index];
    if (node.state & kKeptFlag)
        --m_kept;
    m_names->Drop(node.name);
    node.state = kFreeFlag;
    node.parent = m_freeHead;
    m_freeHead = index;
    --m_live;
}

// The depth of each node by index, 0 for a path's first name; freed nodes stay at 0xFFFF. Each
// climb stops at the first depth already known, so no node is worked out twice.
std::vector<uint16_t> FolderStore::Depths() const
{
    constexpr uint16_t kUnknown = 0xFFFF;
    std::vector<uint16_t> depths(m_nodes->Size(), kUnknown);
    std::vector<uint32_t> climb;
    for (uint32_t index = 0; index < m_nodes->Size(); ++index) {
        if (depths[index] != kUnknown || ((*m_nodes)[index].state & kFreeFlag))
            continue;
        uint32_t at = index;
        while (at != kNone && depths[at] == kUnknown) {
            climb.push_back(at);
            at = (*m_nodes)[at].parent;
        }
        // The climb lists the deepest node first, so depths are given out from its end. For a
        // climb of 7, 3, 0 that ends above a root, node 0 gets 0, node 3 gets 1 and node 7 gets 2.
        uint16_t depth = at == kNone ? 0 : static_cast<uint16_t>(depths[at] + 1);
        for (auto node = climb.rbegin(); node != climb.rend(); ++node)
            depths[*node] = depth++;
        climb.clear();
    }
    return depths;
}

// 1 for a pinned folder and every name above one.
std::vector<uint8_t> FolderStore::AncestorsOfPinned() const
{
    std::vector<uint8_t> marks(m_nodes->Size(), 0);
    for (uint32_t index = 0; index < m_nodes->Size(); ++index) {
        const Node& node = (*m_nodes)[index];
        if ((node.state & kFreeFlag) || !(node.state & kPinnedFlag))
            continue;
        // A mark already set means that everything above it is marked too, so the climb can stop
        // there.
        for (uint32_t at = index; at != kNone && !marks[at]; at = (*m_nodes)[at].parent)
            marks[at] = 1;
    }
    return marks;
}

// Copies the names still in use into new chunks, which leaves the garbage behind. Node indexes
// stay the same, so the hash table needs no rebuilding.
void FolderStore::CompactNames()
{
    auto names = std::make_unique<Names>();
    for (uint32_t index = 0; index < m_nodes->Size(); ++index) {
        Node& node = (*m_nodes)[index];
        if (!(node.state & kFreeFlag))
            node.name = names->Add(m_names->Get(node.name));
    }
    m_names = std::move(names);
}

// Room for one more folder at depth: the deepest level that may go goes,
// while it lies below depth; from then on nothing that deep is kept.
bool FolderStore::MakeRoom(size_t depth, size_t nameLength)
{
    for (;;) {
        const bool needName =
            !m_names->Fits(nameLength) && m_names->Characters() + Names::kChunk > m_budget.nameCharacters;
        if (m_live < m_budget.folders && !needName)
            return true;
        // Where at least half of the characters are garbage, copying the names is tried before any
        // folder is given up.
        if (needName && m_names->Garbage() * 2 >= m_names->Characters()) {
            CompactNames();
            continue;
        }
        const std::vector<uint16_t> depths = Depths();
        const std::vector<uint8_t> pinned = AncestorsOfPinned();
        size_t deepest = 0;
        bool any = false;
        for (uint32_t index = 0; index < m_nodes->Size(); ++index) {
            if (((*m_nodes)[index].state & kFreeFlag) || pinned[index])
                continue;
            deepest = std::max<size_t>(deepest, depths[index]);
            any = true;
        }
        // A folder as deep as the deepest is refused, and its level goes:
        // the rows of one level show all their figures or none.
        const bool refused = !any || deepest <= depth;
        // With levels down to 5 held, a folder at depth 3 makes level 5 go, then level 4 if that
        // was not enough. A folder at depth 5 is itself refused, and level 5 goes with it.
        const size_t level = refused ? depth : deepest;
        for (uint32_t index = 0; index < m_nodes->Size(); ++index) {
            if (!((*m_nodes)[index].state & kFreeFlag) && !pinned[index] && depths[index] >= level)
                Free(index);
        }
        // AddChild and Keep turn away unpinned folders at or below this depth, so a level once
        // dropped does not fill again in part. KeepPinnedOnly lifts the limit.
        m_depthLimit = std::min(m_depthLimit, level);
        Rehash(m_slots.size());
        m_generation.fetch_add(1, std::memory_order_relaxed);
        if (refused)
            return false;
    }
}

// Adds a node without figures; the caller must know that parent has no such child. Pinning passes
// over both the depth limit and the budget. The table grows before it is more than three quarters
// full: 64 slots take 48 nodes, and the 49th doubles them.
uint32_t FolderStore::AddChild(uint32_t parent, std::wstring_view name, size_t depth, bool pinning)
{
    if (name.size() > kMaxNameLength)
        return kNone;
    if (!pinning && (depth >= m_depthLimit || !MakeRoom(depth, name.size())))
        return kNone;
    // MakeRoom may have freed the levels below, never the parent: it is
    // shallower than the folder that made room.
    if ((m_live + 1) * 4 > m_slots.size() * 3)
        Rehash(std::max<size_t>(64, m_slots.size() * 2));
    uint32_t index = m_freeHead;
    if (index != kNone)
        m_freeHead = (*m_nodes)[index].parent;
    else
        index = m_nodes->Append();
    (*m_nodes)[index] = Node{0, 0, 0, parent, m_names->Add(name)};
    ++m_live;
    // The slot is looked up only now, since both MakeRoom and Rehash may have moved the entries.
    m_slots[SlotOf(parent, name)] = index;
    return index;
}

// Walks the path and adds the names that are missing. On success depth is that of the last name, 2
// for "C:\a\b". On a refusal, or for a path without names, the result is kNone; names added on the
// way stay as nodes without figures.
uint32_t FolderStore::Resolve(std::wstring_view folder, bool pinning, size_t& depth)
{
    NameCursor cursor(folder);
    std::wstring_view name;
    uint32_t node = kNone;
    depth = 0;
    for (bool first = true; cursor.Next(name); first = false) {
        if (!first)
            ++depth;
        uint32_t child = Child(node, name);
        if (child == kNone)
            child = AddChild(node, name, depth, pinning);
        if (child == kNone)
            return kNone;
        node = child;
    }
    return node;
}

uint32_t FolderStore::Lookup(std::wstring_view folder) const
{
    NameCursor cursor(folder);
    std::wstring_view name;
    uint32_t node = kNone;
    while (cursor.Next(name)) {
        node = Child(node, name);
        if (node == kNone)
            return kNone;
    }
    return node;
}

// A node may be there only as a name above another folder or after Forget, so the kept flag
// decides, not the node's presence. When nothing is found, figures is left as it was.
bool FolderStore::Find(std::wstring_view folder, FolderFigures& figures) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t index = Lookup(folder);
    if (index == kNone || !((*m_nodes)[index].state & kKeptFlag))
        return false;
    const Node& node = (*m_nodes)[index];
    figures = FolderFigures{node.bytes, node.files, node.state & kFolderBits, (node.state & kCountedFlag) != 0};
    return true;
}

// One lock spans the whole batch, so all answers come from the same state of the store. A folder
// without figures gets an empty optional, and entries past the shorter span are not touched.
void FolderStore::FindEach(std::span<const std::wstring_view> folders,
                           std::span<std::optional<FolderFigures>> figures) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t at = 0; at < folders.size() && at < figures.size(); ++at) {
        const uint32_t index = Lookup(folders[at]);
        figures[at].reset();
        if (index == kNone || !((*m_nodes)[index].state & kKeptFlag))
            continue;
        const Node& node = (*m_nodes)[index];
        figures[at] = FolderFigures{node.bytes, node.files, node.state & kFolderBits, (node.state & kCountedFlag) != 0};
    }
}

void FolderStore::Keep(std::wstring_view folder, const FolderFigures& figures, const std::atomic<bool>& letGo)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read under the lock: a Keep that waited while another thread set the flag and cleared the
    // store then adds nothing stale.
    if (letGo.load())
        return;
    size_t depth = 0;
    const uint32_t index = Resolve(folder, false, depth);
    if (index == kNone)
        return;
    Node& node = (*m_nodes)[index];
    // A name above a pinned folder outlives MakeRoom at any depth, so Resolve can find it although
    // its level was dropped. It gets no figures, like the rest of that level.
    if (!(node.state & kPinnedFlag) && depth >= m_depthLimit)
        return;
    if (!(node.state & kKeptFlag))
        ++m_kept;
    node.bytes = figures.bytes;
    node.files = figures.files;
    // The pin belongs to the node and outlasts new figures; all other bits are replaced.
    node.state = (node.state & kPinnedFlag) | kKeptFlag | (figures.counted ? kCountedFlag : 0) |
                 std::min(figures.folders, kFolderBits);
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

// Frees every node that neither lies at or below a pinned one nor is a
// name above one; those above lose their figures.
void FolderStore::KeepPinnedOnly(bool figuresBelowToo)
{
    // Each node is sorted by climbing until a pinned node, a node already sorted or the root's
    // end. Everything passed on the way shares the result.
    constexpr uint8_t kUnknown = 0, kBelow = 1, kOutside = 2;
    const std::vector<uint8_t> above = AncestorsOfPinned();
    std::vector<uint8_t> state(m_nodes->Size(), kUnknown);
    std::vector<uint32_t> climb;
    for (uint32_t index = 0; index < m_nodes->Size(); ++index) {
        if (state[index] != kUnknown || ((*m_nodes)[index].state & kFreeFlag))
            continue;
        uint32_t at = index;
        uint8_t found = kOutside;
        while (at != kNone && state[at] == kUnknown) {
            if ((*m_nodes)[at].state & kPinnedFlag) {
                found = kBelow;
                break;
            }
            climb.push_back(at);
            at = (*m_nodes)[at].parent;
        }
        if (at != kNone && state[at] != kUnknown)
            found = state[at];
        // The climb broke off at a pinned node before listing it, so it is marked here.
        if (at != kNone && state[at] == kUnknown)
            state[at] = kBelow;
        for (uint32_t node : climb)
            state[node] = found;
        climb.clear();
    }
    for (uint32_t index = 0; index < m_nodes->Size(); ++index) {
        Node& node = (*m_nodes)[index];
        if (node.state & kFreeFlag)
            continue;
        // With figuresBelowToo even a pinned folder loses its figures, and whatever lies only
        // below one is freed.
        const bool keepsFigures = state[index] == kBelow && !figuresBelowToo;
        if (above[index] || keepsFigures) {
            if (!keepsFigures && (node.state & kKeptFlag)) {
                --m_kept;
                node.state &= kPinnedFlag;
                node.bytes = 0;
                node.files = 0;
            }
            continue;
        }
        Free(index);
    }
    // Room has been made, so folders of any depth are welcome until MakeRoom sets a limit again.
    m_depthLimit = SIZE_MAX;
    Rehash(m_slots.empty() ? 0 : m_slots.size());
    if (m_names->Garbage() * 2 >= m_names->Characters())
        CompactNames();
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

// Replaces the pins by those for topmost and frees the rest. For "D:\x" alone, "D:" stays as a
// bare name, "D:\x" and all below keep the figures they have, and every other node goes. The pins
// are set before anything is freed, so what is already known below them survives.
void FolderStore::KeepOnlyBelow(std::span<const std::wstring> topmost)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (uint32_t index = 0; index < m_nodes->Size(); ++index)
        (*m_nodes)[index].state &= ~kPinnedFlag;
    for (const std::wstring& folder : topmost) {
        size_t depth = 0;
        if (const uint32_t index = Resolve(folder, true, depth); index != kNone)
            (*m_nodes)[index].state |= kPinnedFlag;
    }
    KeepPinnedOnly(false);
}

// Drops every figure but leaves the pins and the names above them, so pinned folders can still be
// kept at any depth afterwards.
void FolderStore::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    KeepPinnedOnly(true);
}

// With below the folder counts as gone, so all figures under it go too; without it, only its own
// and those of the names above it.
void FolderStore::Forget(std::wstring_view folder, bool below)
{
    const std::wstring one(folder);
    const std::span<const std::wstring> just(&one, 1);
    Forget(below ? std::span<const std::wstring>{} : just, below ? just : std::span<const std::wstring>{});
}

void FolderStore::Forget(std::span<const std::wstring> changed, std::span<const std::wstring> gone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drops a node's figures once, however often it is met: a folder may be in both lists, or
    // above several of their entries. The node stays, pinned or not, so no slot changes and no
    // Rehash is needed.
    auto letGo = [this](uint32_t index) {
        Node& node = (*m_nodes)[index];
        if (node.state & kKeptFlag) {
            --m_kept;
            node.state &= kPinnedFlag;
        }
    };
    // As far down the folder's path as the store knows names: the folder's
    // node, or kNone when the store does not hold it.
    auto letGoChain = [&](std::wstring_view folder) {
        NameCursor cursor(folder);
        std::wstring_view name;
        uint32_t node = kNone;
        while (cursor.Next(name)) {
            node = Child(node, name);
            if (node == kNone)
                return kNone;
            letGo(node);
        }
        return node;
    };
    for (const std::wstring& folder : changed)
        letGoChain(folder);
    // Whether each node lies below a folder gone: 1 yes, 2 no, 0 not known yet.
    std::vector<uint8_t> inside;
    for (const std::wstring& folder : gone) {
        if (const uint32_t node = letGoChain(folder); node != kNone) {
            // Forget adds no nodes, so only the first resize has an effect and earlier marks stay.
            inside.resize(m_nodes->Size(), 0);
            inside[node] = 1;
        }
    }
    if (!inside.empty()) {
        std::vector<uint32_t> climb;
        for (uint32_t index = 0; index < m_nodes->Size(); ++index) {
            if ((*m_nodes)[index].state & kFreeFlag)
                continue;
            uint32_t at = index;
            while (at != kNone && inside[at] == 0) {
                climb.push_back(at);
                at = (*m_nodes)[at].parent;
            }
            // Reaching the root's end without meeting a folder gone means outside. The verdict is
            // stored for every node passed, so later climbs stop early.
            const uint8_t verdict = at == kNone ? 2 : inside[at];
            for (uint32_t passed : climb)
                inside[passed] = verdict;
            climb.clear();
            if (verdict == 1)
                letGo(index);
        }
    }
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

// Counts the folders with figures, not the nodes that are there only for their names.
size_t FolderStore::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept;
}

size_t FolderStore::BytesBesideNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nodes->Bytes() + m_slots.capacity() * sizeof(uint32_t);
}

// Visits the folder and then those below it, each parent before its children, with an explicit
// stack in place of recursion. The mutex is held throughout, so visit and order must not call back
// into the store. A folder whose parent has no figures is not reached, even if it has its own.
void FolderStore::VisitBelow(std::wstring_view folder, FolderVisit visit, void* context, ChildOrder order) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t top = Lookup(folder);
    if (top == kNone || !((*m_nodes)[top].state & kKeptFlag))
        return;
    // Each node's children, in the order the nodes came.
    std::vector<uint32_t> firstChild(m_nodes->Size(), kNone), nextSibling(m_nodes->Size(), kNone);
    // Going from the last index to the first and putting each node at the head of its list leaves
    // the lists ascending: children 4, 7 and 9 are linked 4, 7, 9.
    for (uint32_t index = m_nodes->Size(); index-- > 0;) {
        const Node& node = (*m_nodes)[index];
        if ((node.state & kFreeFlag) || !(node.state & kKeptFlag) || node.parent == kNone)
            continue;
        nextSibling[index] = firstChild[node.parent];
        firstChild[node.parent] = index;
    }
    auto figuresOf = [this](uint32_t index) {
        const Node& node = (*m_nodes)[index];
        return FolderFigures{node.bytes, node.files, node.state & kFolderBits, (node.state & kCountedFlag) != 0};
    };
    struct Open {
        uint32_t node;
        // The length of the parent's path with its closing backslash, to which path is cut back
        // before the child's name is added.
        size_t parentEnd;
    };
    std::wstring path(folder);
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    const FolderFigures topFigures = figuresOf(top);
    visit(path, topFigures, nullptr, context);
    std::vector<Open> open;
    std::vector<VisitChild> children;
    auto pushChildren = [&](uint32_t parent, size_t end) {
        const size_t first = open.size();
        // Only two or more children need an order; a single one skips the call.
        if (order && firstChild[parent] != kNone && nextSibling[firstChild[parent]] != kNone) {
            children.clear();
            for (uint32_t child = firstChild[parent]; child != kNone; child = nextSibling[child])
                children.push_back(VisitChild{m_names->Get((*m_nodes)[child].name), (*m_nodes)[child].bytes, child});
            order(std::wstring_view(path).substr(0, end), children, context);
            for (const VisitChild& child : children)
                open.push_back(Open{child.node, end});
        } else {
            for (uint32_t child = firstChild[parent]; child != kNone; child = nextSibling[child])
                open.push_back(Open{child, end});
        }
        // The stack gives back its last entry first, so the new part is reversed to have the first
        // child visited first.
        std::reverse(open.begin() + static_cast<std::ptrdiff_t>(first), open.end());
    };
    pushChildren(top, path.size());
    while (!open.empty()) {
        const Open next = open.back();
        open.pop_back();
        const Node& node = (*m_nodes)[next.node];
        // One buffer serves all paths. After "C:\a\b\", a sibling c with parentEnd 5 cuts it to
        // "C:\a\" and makes it "C:\a\c\". A visitor must copy what it wants to keep, the parent's
        // figures included.
        path.resize(next.parentEnd);
        path += m_names->Get(node.name);
        path += L'\\';
        const FolderFigures parent = figuresOf(node.parent);
        visit(path, figuresOf(next.node), &parent, context);
        pushChildren(next.node, path.size());
    }
}
