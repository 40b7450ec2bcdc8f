#include "status/SelectionReport.h"

#include "status/FormatSize.h"

#include <algorithm>
#include <unordered_map>

namespace {

// 3584 as "3,584".
std::wstring Grouped(uint64_t value)
{
    std::wstring digits = std::to_wstring(value);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, L',');
    return digits;
}

std::wstring Counted(uint64_t count, const wchar_t* one, const wchar_t* many)
{
    return Grouped(count) + L" " + (count == 1 ? one : many);
}

std::wstring Text(const CString& text)
{
    return std::wstring(text.GetString(), static_cast<size_t>(text.GetLength()));
}

} // namespace

CString RowSizeText(const FolderFigures& figures)
{
    const CString size = FormatSize(figures.bytes);
    return size.IsEmpty() ? CString(L"0.00 KB") : size;
}

CString NotFollowedText(NotFollowed why)
{
    std::wstring reason;
    switch (why) {
    case NotFollowed::kPastLimit:
        reason = L"more than " + std::to_wstring(kMaxWatchedFolders) + L" folders are ticked at the top";
        break;
    case NotFollowed::kPastBound:
        reason = L"it holds too many folders to follow";
        break;
    case NotFollowed::kFailed:
        reason = L"its drive tells no changes";
        break;
    case NotFollowed::kLost:
        reason = L"its watch ended, and is tried again";
        break;
    }
    return CString((std::wstring(kNotFollowedMark) + L"Not followed: " + reason +
                    L"; changes on the disk show after F5").c_str());
}

CString FiguresDetailsText(const FolderFigures& figures)
{
    std::wstring text = RowSizeText(figures).GetString();
    text += L" (" + Counted(figures.bytes, L"byte", L"bytes") + L")";
    if (figures.counted)
        text += L"\n" + Counted(figures.files, L"file", L"files") + L", " +
                Counted(figures.folders, L"folder", L"folders");
    return CString(text.c_str());
}

std::wstring SelectionCopyText(const SelectionSession& session)
{
    std::wstring text;
    for (const CString& path : session.SelectedPaths()) {
        text += Text(path);
        text += L'\t';
        if (FolderFigures figures; session.Engine().FiguresOf(path, figures)) {
            text += std::to_wstring(figures.bytes);
            text += L'\t';
            text += FormatSize(figures.bytes).GetString();
        } else {
            text += kCountingText;
            text += L'\t';
            text += kCountingText;
        }
        text += L"\r\n";
    }
    text += session.StatusText().GetString();
    return text;
}

std::wstring ShareText(uint64_t part, uint64_t whole)
{
    if (whole == 0)
        return {};
    // A share that would round up to a tenth reads as less than one, so the
    // shares of many small children never seem to pass the whole.
    if (part > 0 && static_cast<double>(part) * 1000.0 < static_cast<double>(whole))
        return L"< 0.1 %";
    const auto tenths =
        static_cast<uint64_t>(static_cast<double>(part) * 1000.0 / static_cast<double>(whole) + 0.5);
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L" %";
}

namespace {

struct SizesCopy {
    std::wstring text;
    const ChildrenOrder* order;
};

void AppendSizeLine(std::wstring_view path, const FolderFigures& figures, const FolderFigures* parent, void* context)
{
    std::wstring& out = static_cast<SizesCopy*>(context)->text;
    out += path;
    out += L'\t';
    out += std::to_wstring(figures.bytes);
    out += L'\t';
    if (figures.counted) {
        out += std::to_wstring(figures.files);
        out += L'\t';
        out += std::to_wstring(figures.folders);
    } else {
        out += L'\t';
    }
    out += L'\t';
    if (parent)
        out += ShareText(figures.bytes, parent->bytes);
    out += L"\r\n";
}

void OrderAsShown(std::wstring_view parentPath, std::span<FolderStore::VisitChild> children, void* context)
{
    const ChildrenOrder& order = *static_cast<SizesCopy*>(context)->order;
    std::unordered_map<std::wstring_view, size_t> shownAt;
    std::vector<std::wstring> listed;
    if (order.listed)
        listed = order.listed(parentPath);
    for (size_t at = 0; at < listed.size(); ++at)
        shownAt.emplace(listed[at], at);
    auto place = [&](const FolderStore::VisitChild& child) {
        const auto found = shownAt.find(child.name);
        return found == shownAt.end() ? SIZE_MAX : found->second;
    };
    // Stable: the store's order stays among the children the view does not show.
    std::stable_sort(children.begin(), children.end(),
                     [&](const FolderStore::VisitChild& a, const FolderStore::VisitChild& b) {
                         if (order.bySize && a.bytes != b.bytes)
                             return a.bytes > b.bytes;
                         return place(a) < place(b);
                     });
}

} // namespace

std::wstring SizesCopyText(const FolderStore& store, const CString& folder, const ChildrenOrder& order)
{
    SizesCopy context{L"Path\tBytes\tFiles\tFolders\tShare of its folder\r\n", &order};
    const bool reorders = order.bySize || order.listed;
    store.VisitBelow(std::wstring_view(folder.GetString(), static_cast<size_t>(folder.GetLength())), AppendSizeLine,
                     &context, reorders ? OrderAsShown : nullptr);
    return context.text;
}
