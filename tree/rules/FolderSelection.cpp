#include "tree/rules/FolderSelection.h"
#include "framework/PathForms.h"

#include <cwchar>

bool FolderSelection::IsChecked(HTREEITEM item) const
{
    return CheckedIn(m_marks.Marks(item));
}

bool FolderSelection::IsBold(HTREEITEM item) const
{
    return (m_marks.Marks(item) & TVIS_BOLD) != 0;
}

bool FolderSelection::AnyChildBold(HTREEITEM item) const
{
    for (HTREEITEM child : m_items.Children(item)) {
        if (IsBold(child))
            return true;
    }
    return false;
}

// Depth first, each item before its descendants: one write per item.
void FolderSelection::MarkSubtree(HTREEITEM item, bool checked)
{
    std::vector<HTREEITEM> pending{item};
    while (!pending.empty()) {
        HTREEITEM next = pending.back();
        pending.pop_back();
        m_marks.SetMarks(next, checked, checked);
        const std::vector<HTREEITEM>& children = m_items.Children(next);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// Bottom-up, so each ancestor is judged on the marks just written below it,
// in one pass that reads each child's marks once (the child on the path was
// written final one level down).
void FolderSelection::UpdateAncestors(HTREEITEM item)
{
    for (HTREEITEM parent = m_items.Parent(item); parent; parent = m_items.Parent(parent)) {
        bool all = true;
        bool anyBold = false;
        for (HTREEITEM child : m_items.Children(parent)) {
            UINT marks = m_marks.Marks(child);
            all = all && CheckedIn(marks);
            anyBold = anyBold || (marks & TVIS_BOLD) != 0;
            if (!all && anyBold)
                break;
        }
        m_marks.SetMarks(parent, all, anyBold);
    }
}

std::vector<CString> FolderSelection::TopmostChecked() const
{
    std::vector<CString> paths;
    for (HTREEITEM drive : m_items.Children(TVI_ROOT))
        CollectBelow(drive, m_marks.Marks(drive), paths);
    return paths;
}

// A checked item stands for its whole subtree, and a branch without a bold
// item holds nothing checked.
void FolderSelection::CollectBelow(HTREEITEM item, UINT marks, std::vector<CString>& paths) const
{
    if (CheckedIn(marks)) {
        PathBuffer path;
        if (ItemPath(item, path))
            paths.emplace_back(path);
        return;
    }
    for (HTREEITEM child : m_items.Children(item)) {
        UINT childMarks = m_marks.Marks(child);
        if (childMarks & TVIS_BOLD)
            CollectBelow(child, childMarks, paths);
    }
}

std::vector<HTREEITEM> FolderSelection::CheckedDescendants(HTREEITEM item) const
{
    std::vector<HTREEITEM> found;
    std::vector<HTREEITEM> pending(m_items.Children(item).rbegin(), m_items.Children(item).rend());
    while (!pending.empty()) {
        HTREEITEM next = pending.back();
        pending.pop_back();
        if (IsChecked(next))
            found.push_back(next);
        const std::vector<HTREEITEM>& children = m_items.Children(next);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

// The item's drive letter, a colon and a backslash, then each text from the drive
// down, each followed by a backslash.
bool FolderSelection::ItemPath(HTREEITEM item, PathBuffer& path) const
{
    path[0] = L'\0';
    if (!item || item == TVI_ROOT || !m_items.Contains(item))
        return false;
    std::vector<const CString*> texts;
    for (HTREEITEM level = item; level; level = m_items.Parent(level))
        texts.push_back(&m_items.Text(level));

    const wchar_t drive = m_items.DriveLetter(item);
    size_t length = 0;
    auto append = [&](const wchar_t* part, size_t partLength) {
        if (length + partLength >= kPathCapacity)
            return false;
        wmemcpy(path + length, part, partLength);
        length += partLength;
        path[length] = L'\0';
        return true;
    };
    if (!append(DriveRoot(drive ? drive : L'?').c_str(), 3))
        return false;
    for (auto text = texts.rbegin() + 1; text != texts.rend(); ++text) {
        if (!append((*text)->GetString(), static_cast<size_t>((*text)->GetLength())) || !append(L"\\", 1)) {
            path[0] = L'\0';
            return false;
        }
    }
    return true;
}
