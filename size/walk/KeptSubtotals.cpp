#include "size/walk/KeptSubtotals.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Paths of all kept folders together stay within this many characters.
constexpr size_t kMaxPathCharacters = size_t{32} << 20;
// The largest count a record holds; more saturates.
constexpr uint32_t kMaxFolders = (1u << 31) - 1;

size_t HashOf(std::wstring_view path)
{
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t character : path) {
        hash ^= static_cast<uint16_t>(character);
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash ^ (hash >> 32));
}

// A folder's path as it is kept: ending in a backslash.
std::wstring KeyOf(std::wstring_view folder)
{
    std::wstring key(folder);
    if (key.empty() || key.back() != L'\\')
        key += L'\\';
    return key;
}

} // namespace

std::wstring_view KeptSubtotals::PathOf(const Entry& entry) const
{
    return std::wstring_view(m_paths.data() + entry.pathStart, entry.pathLength);
}

size_t KeptSubtotals::SlotOf(std::wstring_view folder) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = HashOf(folder) & mask;; slot = (slot + 1) & mask) {
        const uint32_t index = m_slots[slot];
        if (index == kEmptySlot || PathOf(m_entries[index]) == folder)
            return slot;
    }
}

bool KeptSubtotals::Find(std::wstring_view folder, FolderFigures& figures) const
{
    const std::wstring key = KeyOf(folder);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.empty())
        return false;
    const uint32_t index = m_slots[SlotOf(key)];
    if (index == kEmptySlot)
        return false;
    const Entry& entry = m_entries[index];
    figures = FolderFigures{entry.bytes, entry.files, entry.folders, entry.counted != 0};
    return true;
}

void KeptSubtotals::Keep(std::wstring_view folder, const FolderFigures& figures, const std::atomic<bool>& letGo)
{
    const std::wstring key = KeyOf(folder);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (letGo.load() || m_entries.size() >= m_capacity || m_paths.size() + key.size() > kMaxPathCharacters)
        return;
    Insert(key, figures);
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

void KeptSubtotals::Insert(std::wstring_view folder, const FolderFigures& figures)
{
    // At most half the slots full, so a search ends soon.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        Rehash(std::max<size_t>(64, m_slots.size() * 2));
    const size_t slot = SlotOf(folder);
    Entry record{figures.bytes, 0, static_cast<uint32_t>(folder.size()), figures.files,
                 std::min(figures.folders, kMaxFolders), figures.counted ? 1u : 0u};
    if (m_slots[slot] != kEmptySlot) {
        record.pathStart = m_entries[m_slots[slot]].pathStart;
        m_entries[m_slots[slot]] = record;
        return;
    }
    record.pathStart = static_cast<uint32_t>(m_paths.size());
    // Grown by half, not doubled: the slack stays within the 64 bytes.
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(m_entries.size() + m_entries.size() / 2 + 16);
    m_paths.insert(m_paths.end(), folder.begin(), folder.end());
    m_slots[slot] = static_cast<uint32_t>(m_entries.size());
    m_entries.push_back(record);
}

void KeptSubtotals::Rehash(size_t slots)
{
    m_slots.assign(slots, kEmptySlot);
    for (uint32_t index = 0; index < m_entries.size(); ++index)
        m_slots[SlotOf(PathOf(m_entries[index]))] = index;
}

void KeptSubtotals::KeepOnlyBelow(const std::vector<std::wstring>& roots)
{
    std::vector<std::wstring> keys;
    for (const std::wstring& root : roots)
        keys.push_back(KeyOf(root));
    const std::unordered_set<std::wstring_view> rootKeys(keys.begin(), keys.end());
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Entry> entries;
    std::vector<wchar_t> paths;
    for (const Entry& entry : m_entries) {
        const std::wstring_view path = PathOf(entry);
        // At or below a root: one of the path's own prefixes that end in a
        // backslash is a root.
        bool below = false;
        for (size_t end = path.find(L'\\'); end != std::wstring_view::npos && !below; end = path.find(L'\\', end + 1))
            below = rootKeys.count(path.substr(0, end + 1)) != 0;
        if (!below)
            continue;
        Entry kept = entry;
        kept.pathStart = static_cast<uint32_t>(paths.size());
        paths.insert(paths.end(), path.begin(), path.end());
        entries.push_back(kept);
    }
    if (entries.size() == m_entries.size())
        return;
    m_entries = std::move(entries);
    m_paths = std::move(paths);
    size_t slots = 64;
    while (slots < m_entries.size() * 2)
        slots *= 2;
    Rehash(m_entries.empty() ? 0 : slots);
    if (m_entries.empty())
        m_slots.clear();
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

void KeptSubtotals::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries = {};
    m_paths = {};
    m_slots = {};
    m_generation.fetch_add(1, std::memory_order_relaxed);
}

size_t KeptSubtotals::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

size_t KeptSubtotals::BytesBesidePaths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.capacity() * sizeof(Entry) + m_slots.capacity() * sizeof(uint32_t);
}
