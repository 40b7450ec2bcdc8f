#include "tree/rules/ItemIndex.h"

#include <algorithm>
#include <utility>

void ItemIndex::AddDrive(HTREEITEM item, wchar_t letter, const CString& text, HTREEITEM after)
{
    if (Record* record = Insert(item, TVI_ROOT, text, after))
        record->drive = letter;
}

void ItemIndex::Add(HTREEITEM item, HTREEITEM parent, const CString& text, HTREEITEM after)
{
    if (parent == TVI_ROOT)
        return;
    const wchar_t drive = DriveLetter(parent);
    if (Record* record = Insert(item, parent, text, after))
        record->drive = drive;
}

ItemIndex::Record* ItemIndex::Insert(HTREEITEM item, HTREEITEM parent, const CString& text, HTREEITEM after)
{
    Record* parentRecord = parent == TVI_ROOT ? &m_root : nullptr;
    if (!parentRecord) {
        auto found = m_records.find(parent);
        if (found == m_records.end())
            return nullptr;
        parentRecord = &found->second;
    }
    std::vector<HTREEITEM>& children = parentRecord->children;
    auto place = children.end();
    if (after == TVI_FIRST)
        place = children.begin();
    else if (after != TVI_LAST) {
        auto sibling = std::find(children.begin(), children.end(), after);
        place = sibling == children.end() ? sibling : sibling + 1;
    }
    children.insert(place, item);
    // The first child of a name is the one a search finds.
    parentRecord->childByName.emplace(std::wstring(text.GetString(), static_cast<size_t>(text.GetLength())), item);
    Record& record = m_records[item];
    record.parent = parent;
    record.text = text;
    record.listed = m_nextListed++;
    return &record;
}

const ItemIndex::Record* ItemIndex::Find(HTREEITEM item) const
{
    if (item == TVI_ROOT)
        return &m_root;
    auto found = m_records.find(item);
    return found == m_records.end() ? nullptr : &found->second;
}

HTREEITEM ItemIndex::Parent(HTREEITEM item) const
{
    const Record* record = item == TVI_ROOT ? nullptr : Find(item);
    return record && record->parent != TVI_ROOT ? record->parent : nullptr;
}

bool ItemIndex::IsDrive(HTREEITEM item) const
{
    const Record* record = item == TVI_ROOT ? nullptr : Find(item);
    return record && record->parent == TVI_ROOT;
}

wchar_t ItemIndex::DriveLetter(HTREEITEM item) const
{
    const Record* record = item == TVI_ROOT ? nullptr : Find(item);
    return record ? record->drive : 0;
}

HTREEITEM ItemIndex::DriveOfLetter(wchar_t letter) const
{
    for (HTREEITEM drive : m_root.children) {
        if (DriveLetter(drive) == letter)
            return drive;
    }
    return nullptr;
}

uint64_t ItemIndex::ListedOrder(HTREEITEM item) const
{
    const Record* record = item == TVI_ROOT ? nullptr : Find(item);
    return record ? record->listed : 0;
}

// One look-up a child, then a sort of the pairs.
std::vector<HTREEITEM> ItemIndex::ChildrenAsListed(HTREEITEM parent) const
{
    const std::vector<HTREEITEM>& children = Children(parent);
    std::vector<std::pair<uint64_t, HTREEITEM>> listed;
    listed.reserve(children.size());
    for (HTREEITEM child : children)
        listed.emplace_back(ListedOrder(child), child);
    std::sort(listed.begin(), listed.end());
    std::vector<HTREEITEM> ordered;
    ordered.reserve(listed.size());
    for (const auto& [order, child] : listed)
        ordered.push_back(child);
    return ordered;
}

void ItemIndex::Reorder(HTREEITEM parent, std::vector<HTREEITEM> children)
{
    Record* record = parent == TVI_ROOT ? &m_root : nullptr;
    if (!record) {
        auto found = m_records.find(parent);
        if (found == m_records.end())
            return;
        record = &found->second;
    }
    if (children.size() == record->children.size())
        record->children = std::move(children);
}

void ItemIndex::SetDriveSpace(HTREEITEM drive, const DriveSpace& space)
{
    auto found = m_records.find(drive);
    if (found != m_records.end() && found->second.parent == TVI_ROOT)
        found->second.space = space;
}

std::optional<DriveSpace> ItemIndex::SpaceOf(HTREEITEM drive) const
{
    const Record* record = drive == TVI_ROOT ? nullptr : Find(drive);
    return record ? record->space : std::nullopt;
}

const CString& ItemIndex::Text(HTREEITEM item) const
{
    static const CString empty;
    const Record* record = item == TVI_ROOT ? nullptr : Find(item);
    return record ? record->text : empty;
}

const std::vector<HTREEITEM>& ItemIndex::Children(HTREEITEM parent) const
{
    static const std::vector<HTREEITEM> none;
    const Record* record = Find(parent);
    return record ? record->children : none;
}

HTREEITEM ItemIndex::FindChild(HTREEITEM parent, std::wstring_view name) const
{
    const Record* record = Find(parent);
    if (!record)
        return nullptr;
    auto found = record->childByName.find(std::wstring(name));
    return found == record->childByName.end() ? nullptr : found->second;
}

void ItemIndex::Rename(HTREEITEM item, const CString& text)
{
    auto found = m_records.find(item);
    if (found == m_records.end())
        return;
    Record& parentRecord = found->second.parent == TVI_ROOT ? m_root : m_records.find(found->second.parent)->second;
    const CString& old = found->second.text;
    auto byName = parentRecord.childByName.find(std::wstring(old.GetString(), static_cast<size_t>(old.GetLength())));
    if (byName != parentRecord.childByName.end() && byName->second == item)
        parentRecord.childByName.erase(byName);
    parentRecord.childByName.emplace(std::wstring(text.GetString(), static_cast<size_t>(text.GetLength())), item);
    found->second.text = text;
}

void ItemIndex::Remove(HTREEITEM item)
{
    auto found = m_records.find(item);
    if (found == m_records.end())
        return;
    Record* parentRecord = found->second.parent == TVI_ROOT ? &m_root : &m_records.find(found->second.parent)->second;
    std::vector<HTREEITEM>& siblings = parentRecord->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), item));
    const CString& text = found->second.text;
    auto byName = parentRecord->childByName.find(std::wstring(text.GetString(), static_cast<size_t>(text.GetLength())));
    if (byName != parentRecord->childByName.end() && byName->second == item)
        parentRecord->childByName.erase(byName);

    std::vector<HTREEITEM> pending{item};
    while (!pending.empty()) {
        auto record = m_records.find(pending.back());
        pending.pop_back();
        pending.insert(pending.end(), record->second.children.begin(), record->second.children.end());
        m_records.erase(record);
    }
}
