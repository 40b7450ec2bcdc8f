#include "tests/status/MeasuredTreeWindow.h"

#include "framework/Contrast.h"
#include "framework/Dpi.h"
#include "status/FormatSize.h"
#include "status/SelectionReport.h"
#include "tree/control/SpaceText.h"
#include "tests/support/ChosenWalkHook.h"
#include "tests/support/TempTree.h"
#include "tests/support/WalkGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

// What the rows show beside the names on a real control over P:: the size
// of each folder of the selection once a walk has finished it, and nothing
// for any other; the tooltip; the drive's free space.
namespace {

// Bytes below a folder as the platform's own calls list them, no link
// followed: the figure a row must show.
uint64_t PlatformWalk(const std::wstring& folder)
{
    uint64_t total = 0;
    WIN32_FIND_DATAW entry;
    const UniqueFindHandle search(FindFirstFileW((folder + L"*").c_str(), &entry));
    if (!search)
        return 0;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L".." || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            total += PlatformWalk(folder + name + L"\\");
        else
            total += (uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow;
    } while (FindNextFileW(search.get(), &entry));
    return total;
}

// work ─┬─ alpha ─┬─ inner ── deep
//       │         └─ other (empty)
//       ├─ beta
//       └─ gamma
class FiguresTest : public testing::Test {
public:
    void SetUp() override
    {
        for (const wchar_t* folder : {L"alpha", L"alpha\\inner", L"alpha\\inner\\deep", L"alpha\\other", L"beta",
                                      L"gamma"})
            work.Folder(folder);
        work.File(L"alpha\\a.bin", 1000);
        work.File(L"alpha\\inner\\i.bin", 3000);
        work.File(L"alpha\\inner\\deep\\d.bin", 5000);
        work.File(L"beta\\b.bin", 24);
        work.File(L"gamma\\g.bin", 7000);
        name = window.OpenDriveP(work.Root());
        ASSERT_NE(Item({}), nullptr);
        OpenAll(Item({}));
    }

    HTREEITEM Item(std::initializer_list<const wchar_t*> below)
    {
        std::vector<std::wstring> texts{L"P:", name};
        texts.insert(texts.end(), below.begin(), below.end());
        return window.Find(texts);
    }

    void OpenAll(HTREEITEM item)
    {
        ListNow(tree, item);
        tree.Expand(item, TVE_EXPAND);
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            OpenAll(child);
    }

    // Every item below the work folder, depth first.
    std::vector<HTREEITEM> Below(HTREEITEM item)
    {
        std::vector<HTREEITEM> found;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
            found.push_back(child);
            for (HTREEITEM inner : Below(child))
                found.push_back(inner);
        }
        return found;
    }

    void FinishRun()
    {
        ASSERT_TRUE(window.SizeEngine().WaitForWorker(60000));
        PumpMessages();
        window.Paint();
    }

    // The control's client area as it paints it, into a bitmap of its own,
    // so another window over it changes nothing.
    class Printed {
    public:
        explicit Printed(CFolderTreeCtrl& tree)
        {
            GetClientRect(tree.GetSafeHwnd(), &client);
            const UniqueScreenDC screen(GetDC(nullptr));
            m_dc.reset(CreateCompatibleDC(screen.get()));
            m_bitmap.reset(CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
            EXPECT_TRUE(m_dc && m_bitmap);
            m_previous = SelectObject(m_dc.get(), m_bitmap.get());
            tree.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_dc.get()), PRF_CLIENT | PRF_ERASEBKGND);
        }
        ~Printed() { SelectObject(m_dc.get(), m_previous); }
        COLORREF At(int x, int y) const { return GetPixel(m_dc.get(), x, y); }

        RECT client{};

    private:
        UniqueMemoryDC m_dc;
        UniqueGdiObject m_bitmap;
        HGDIOBJ m_previous = nullptr;
    };

    // Whether anything but the background is drawn in the row right of the
    // item's label: the size, as the custom draw put it there.
    bool DrawnAfterLabel(HTREEITEM item)
    {
        tree.SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        RECT label;
        EXPECT_TRUE(tree.GetItemRect(item, &label, true));
        const Printed printed(tree);
        const COLORREF background = printed.At(label.right + 1, (label.top + label.bottom) / 2);
        for (int x = label.right + 2; x < printed.client.right; ++x) {
            for (int y = label.top + 1; y < label.bottom - 1; ++y) {
                if (printed.At(x, y) != background)
                    return true;
            }
        }
        return false;
    }

    // The last column of the row drawn in anything but the background: where
    // its size ends. -1 for none.
    int NoteEnd(const Printed& printed, HTREEITEM item)
    {
        RECT label;
        EXPECT_TRUE(tree.GetItemRect(item, &label, true));
        const COLORREF background = printed.At(printed.client.right - 1, (label.top + label.bottom) / 2);
        for (int x = printed.client.right - 1; x > label.right; --x) {
            for (int y = label.top + 1; y < label.bottom - 1; ++y) {
                if (printed.At(x, y) != background)
                    return x;
            }
        }
        return -1;
    }

    // How many columns of the row's bar, right of its label, are filled in
    // the highlight colour.
    int BarFilled(const Printed& printed, HTREEITEM item)
    {
        RECT label;
        EXPECT_TRUE(tree.GetItemRect(item, &label, true));
        const int middle = (label.top + label.bottom) / 2;
        int filled = 0;
        for (int x = label.right + 1; x < printed.client.right; ++x)
            filled += printed.At(x, middle) == GetSysColor(COLOR_HIGHLIGHT) ? 1 : 0;
        return filled;
    }

    // The items' children in the control's own order, and in the record's.
    std::vector<HTREEITEM> ControlChildren(HTREEITEM item)
    {
        std::vector<HTREEITEM> children;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            children.push_back(child);
        return children;
    }

    std::wstring InfoTip(HTREEITEM item)
    {
        wchar_t text[INFOTIPSIZE] = {};
        NMTVGETINFOTIPW tip{};
        tip.hdr = NMHDR{tree.GetSafeHwnd(), 1000, static_cast<UINT>(TVN_GETINFOTIPW)};
        tip.pszText = text;
        tip.cchTextMax = INFOTIPSIZE;
        tip.hItem = item;
        SendMessageW(window.Frame(), WM_NOTIFY, 1000, reinterpret_cast<LPARAM>(&tip));
        return text;
    }

    static std::wstring PlatformSpace()
    {
        ULARGE_INTEGER freeToUser{}, total{};
        EXPECT_TRUE(GetDiskFreeSpaceExW(L"P:\\", &freeToUser, &total, nullptr));
        return std::wstring(DriveSpaceText(freeToUser.QuadPart, total.QuadPart).GetString());
    }

    // 256 MiB in work's space.bin, enough to change the drive's free space
    // as a row writes it.
    bool WriteSpaceFile()
    {
        const UniqueFileHandle file(CreateFileW(work.Path(L"space.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return false;
        const std::vector<char> block(size_t{1} << 20, 'q');
        for (int mebibyte = 0; mebibyte < 256; ++mebibyte) {
            DWORD written = 0;
            if (!WriteFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr))
                return false;
        }
        return FlushFileBuffers(file.get()) != FALSE;
    }

    TempTree neighbour{L"P:\\"};
    TempTree work{L"P:\\"};
    ChosenWalkHook walkHook;
    MeasuredTreeWindow window{SizeEngineOptions{.walkHook = walkHook.Hook()}};
    CFolderTreeCtrl& tree = window.Tree();
    std::wstring name;
};

// After a tick and its walk, every folder below shows its own size, the
// one a walk of it by the platform's calls finds; its unticked siblings
// show none.
TEST_F(FiguresTest, EachFolderOfTheSelectionShowsItsSizeAndNoOtherDoes)
{
    HTREEITEM alpha = Item({L"alpha"});
    tree.ApplySelectionChange(alpha, true);
    FinishRun();
    std::vector<HTREEITEM> measured = Below(alpha);
    measured.push_back(alpha);
    ASSERT_EQ(measured.size(), 4u);
    for (HTREEITEM item : measured) {
        PathBuffer path;
        ASSERT_TRUE(tree.GetItemPath(item, path));
        uint64_t bytes = PlatformWalk(path);
        const CString expected = bytes ? FormatSize(bytes) : CString(L"0.00 KB");
        EXPECT_EQ(std::wstring(tree.RowNoteText(item).GetString()), std::wstring(expected.GetString()))
            << testing::PrintToString(std::wstring(path));
        EXPECT_TRUE(DrawnAfterLabel(item)) << testing::PrintToString(std::wstring(path));
    }
    for (HTREEITEM outside : {Item({}), Item({L"beta"}), Item({L"gamma"})}) {
        EXPECT_TRUE(tree.RowNoteText(outside).IsEmpty());
        EXPECT_FALSE(DrawnAfterLabel(outside)) << "a size drawn for a folder outside the selection";
    }

    // Untick: the sizes go with the folders from the selection.
    tree.ApplySelectionChange(alpha, false);
    FinishRun();
    for (HTREEITEM item : measured) {
        EXPECT_TRUE(tree.RowNoteText(item).IsEmpty());
        EXPECT_FALSE(DrawnAfterLabel(item));
    }
}

// F5 forgets every size: none shows until the walk has measured the folder
// again, and the tooltip says the count goes on.
TEST_F(FiguresTest, AfterF5NoSizeShowsUntilTheWalkHasMeasuredTheFolderAgain)
{
    HTREEITEM alpha = Item({L"alpha"}), inner = Item({L"alpha", L"inner"});
    tree.ApplySelectionChange(alpha, true);
    FinishRun();
    ASSERT_FALSE(tree.RowNoteText(inner).IsEmpty());

    WalkGate gate;
    gate.Hold(work.Path(L"alpha\\inner\\deep\\"));
    const WalkHook held = gate.Hook();
    walkHook.Choose(held);
    tree.SendMessage(WM_KEYDOWN, VK_F5, 0);
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    PumpMessages();
    window.Paint();
    for (HTREEITEM item : {alpha, inner, Item({L"alpha", L"inner", L"deep"})}) {
        EXPECT_TRUE(tree.RowNoteText(item).IsEmpty()) << "a size drawn after F5 before the walk measured it";
        EXPECT_FALSE(DrawnAfterLabel(item));
    }
    EXPECT_TRUE(InfoTip(inner).ends_with(L"\ncounting\u2026")) << testing::PrintToString(InfoTip(inner));
    gate.Release();
    FinishRun();
    EXPECT_EQ(std::wstring(tree.RowNoteText(inner).GetString()), L"7.81 KB");
    EXPECT_TRUE(DrawnAfterLabel(inner));
}

// A paint asks the owner once, for the ticked rows in view and their
// parents (whose sizes the share bars need) only.
TEST_F(FiguresTest, APaintAsksOnceForTheTickedRowsInView)
{
    tree.ApplySelectionChange(Item({L"alpha"}), true);
    FinishRun();
    struct Asked {
        int calls = 0;
        std::vector<std::wstring> folders;
    } asked;
    const auto owners = tree.sizesOfFolders;
    tree.sizesOfFolders = [&](std::span<const std::wstring_view> folders, std::span<FolderSize> sizes) {
        ++asked.calls;
        asked.folders.assign(folders.begin(), folders.end());
        owners(folders, sizes);
    };
    // One paint of the whole tree.
    RedrawWindow(tree.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    tree.sizesOfFolders = owners;
    EXPECT_EQ(asked.calls, 1);
    std::sort(asked.folders.begin(), asked.folders.end());
    EXPECT_EQ(asked.folders, (std::vector<std::wstring>{work.Path(L""), work.Path(L"alpha\\"), work.Path(L"alpha\\inner\\"),
                                                        work.Path(L"alpha\\inner\\deep\\"),
                                                        work.Path(L"alpha\\other\\")}));
}

// A bold name ends where it is drawn in bold: its row with its size drawn
// after it shows the name's pixels as they are with no size at all.
TEST_F(FiguresTest, NoSizeCoversTheEndOfABoldName)
{
    work.Folder(L"Program Files");
    work.File(L"Program Files\\p.bin", 5000);
    ListNow(tree, Item({}));
    HTREEITEM folder = Item({L"Program Files"});
    ASSERT_NE(folder, nullptr);
    tree.ApplySelectionChange(folder, true);
    FinishRun();
    ASSERT_TRUE(tree.IsBold(folder));
    ASSERT_FALSE(tree.RowNoteText(folder).IsEmpty());
    tree.EnsureVisible(folder);
    RECT label, client;
    ASSERT_TRUE(tree.GetItemRect(folder, &label, true));
    GetClientRect(tree.GetSafeHwnd(), &client);
    // The row as drawn, right of the label's start.
    auto rowPixels = [&] {
        const UniqueScreenDC screen(GetDC(nullptr));
        const UniqueMemoryDC dc(CreateCompatibleDC(screen.get()));
        const UniqueGdiObject bitmap(CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
        const HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
        tree.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT | PRF_ERASEBKGND);
        std::vector<COLORREF> pixels;
        for (int x = label.left; x < client.right; ++x) {
            for (int y = label.top; y < label.bottom; ++y)
                pixels.push_back(GetPixel(dc.get(), x, y));
        }
        SelectObject(dc.get(), previous);
        return pixels;
    };
    const std::vector<COLORREF> withSize = rowPixels();
    const auto owners = tree.sizesOfFolders;
    tree.sizesOfFolders = nullptr;
    const std::vector<COLORREF> without = rowPixels();
    tree.sizesOfFolders = owners;
    ASSERT_EQ(withSize.size(), without.size());
    ASSERT_NE(withSize, without) << "no size was drawn";
    // The first column where the two differ is the size's: past the name.
    const int rows = label.bottom - label.top;
    size_t first = 0;
    while (first < withSize.size() && withSize[first] == without[first])
        ++first;
    const int column = static_cast<int>(first) / rows;
    int nameEnds = 0;
    for (size_t at = 0; at < without.size(); ++at) {
        if (without[at] != without[0])
            nameEnds = static_cast<int>(at) / rows + 1;
        if (static_cast<int>(at) / rows > label.right - label.left + 200)
            break;
    }
    EXPECT_GE(column, nameEnds) << "the size starts at column " << column << " of the label, the bold name ends at "
                                << nameEnds;
}

// The tooltip: the full path, the size with its bytes, what was counted.
TEST_F(FiguresTest, TheTooltipShowsThePathTheSizeAndWhatWasCounted)
{
    HTREEITEM alpha = Item({L"alpha"});
    EXPECT_EQ(InfoTip(alpha), work.Path(L"alpha\\")) << "a folder outside the selection: its path alone";
    tree.ApplySelectionChange(alpha, true);
    FinishRun();
    EXPECT_EQ(InfoTip(alpha), work.Path(L"alpha\\") + L"\n8.79 KB (9,000 bytes)\n3 files, 3 folders");
    EXPECT_EQ(InfoTip(Item({L"alpha", L"other"})), work.Path(L"alpha\\other\\") + L"\n0.00 KB (0 bytes)\n0 files, 0 folders\n0.0 % of its folder");
}

// Past the limit of topmost folders watched, a ticked folder's changes are
// not followed: its row and those below it say so by a mark before the
// size, and its tooltip says why; the rows of followed folders have none.
class NotFollowedFiguresTest : public FiguresTest {
public:
    void SetUp() override
    {
        work.Folder(L"many");
        // One more than ticked: all of a folder's children ticked tick it.
        for (size_t at = 0; at <= kMaxWatchedFolders + 1; ++at) {
            const std::wstring folder = L"many\\f" + std::to_wstring(100 + at);
            work.Folder(folder);
            work.Folder(folder + L"\\in");
            work.File(folder + L"\\in\\i.bin", 2048);
        }
        FiguresTest::SetUp();
    }
};

TEST_F(NotFollowedFiguresTest, ARowWhoseChangesAreNotFollowedIsMarkedAndItsTooltipSaysWhy)
{
    std::vector<HTREEITEM> folders = ControlChildren(Item({L"many"}));
    ASSERT_EQ(folders.size(), kMaxWatchedFolders + 2);
    folders.pop_back();
    for (HTREEITEM folder : folders)
        tree.ApplySelectionChange(folder, true);
    FinishRun();
    const std::wstring mark = kNotFollowedMark;
    size_t marked = 0;
    for (HTREEITEM folder : folders) {
        const std::wstring row = tree.RowNoteText(folder).GetString();
        const std::wstring inner = tree.RowNoteText(tree.GetChildItem(folder)).GetString();
        const std::wstring tip = InfoTip(folder);
        SCOPED_TRACE(testing::PrintToString(row + L" | " + tip));
        if (row.starts_with(mark)) {
            ++marked;
            EXPECT_EQ(row, mark + L"2.00 KB");
            EXPECT_EQ(inner, mark + L"2.00 KB") << "the folder below it is not marked";
            EXPECT_NE(tip.find(L"Not followed: more than 64 folders are ticked at the top; changes on the disk show "
                               L"after F5"),
                      std::wstring::npos);
        } else {
            EXPECT_EQ(row, L"2.00 KB");
            EXPECT_EQ(inner, L"2.00 KB");
            EXPECT_EQ(tip.find(L"Not followed"), std::wstring::npos);
        }
    }
    EXPECT_EQ(marked, 1u);
}

// A drive's row shows its free space and capacity as the drive told them.
TEST_F(FiguresTest, ADriveShowsItsFreeSpaceAndCapacity)
{
    ULARGE_INTEGER freeToUser{}, total{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"P:\\", &freeToUser, &total, nullptr));
    const std::wstring shown = tree.RowNoteText(window.Find({L"P:"})).GetString();
    EXPECT_NE(shown.find(L" free of "), std::wstring::npos) << testing::PrintToString(shown);
    EXPECT_TRUE(shown.ends_with(L" GB") || shown.ends_with(L" TB") || shown.ends_with(L" MB"))
        << testing::PrintToString(shown);
    EXPECT_TRUE(DrawnAfterLabel(window.Find({L"P:"})));
}

// A ticked drive's row: its size, then its free space. F5 asks the space
// again: 256 MiB written between shows after it, and not before.
TEST_F(FiguresTest, ATickedDriveShowsItsSizeThenItsFreeSpaceAndF5AsksTheSpaceAgain)
{
    const HTREEITEM drive = window.Find({L"P:"});
    auto spaceNow = [] { return PlatformSpace(); };
    tree.ApplySelectionChange(drive, true);
    FinishRun();
    FolderFigures figures;
    ASSERT_TRUE(window.SizeEngine().FiguresOf(CString(L"P:\\"), figures));
    const std::wstring sizeFirst = std::wstring(RowSizeText(figures).GetString()) + L"   ";
    const std::wstring before = tree.RowNoteText(drive).GetString();
    EXPECT_TRUE(before.starts_with(sizeFirst)) << testing::PrintToString(before);
    EXPECT_NE(before.find(L" free of "), std::wstring::npos) << testing::PrintToString(before);

    ASSERT_TRUE(WriteSpaceFile());
    const std::wstring changed = spaceNow();
    ASSERT_FALSE(before.ends_with(changed)) << "the space did not change: " << testing::PrintToString(changed);
    EXPECT_EQ(std::wstring(tree.RowNoteText(drive).GetString()), before) << "the row changed before F5";

    // Other processes write too: the space asked just before F5 or just
    // after its listing.
    const std::wstring justBefore = spaceNow();
    tree.Refresh();
    ASSERT_TRUE(PumpUntil([&] { return !tree.IsListing(drive); }));
    const std::wstring after = tree.RowNoteText(drive).GetString();
    const std::wstring justAfter = spaceNow();
    EXPECT_TRUE(after.ends_with(justBefore) || after.ends_with(justAfter))
        << testing::PrintToString(after) << " against " << testing::PrintToString(justAfter);
    DeleteFileW(work.Path(L"space.bin").c_str());
}

// Sort by Size, on: the measured children of each open folder biggest
// first, the unmeasured after them in listing order, in the control as in
// the record; off: the listing's order. The caret, every mark and what
// Ctrl+C copies stay as they were across each switch.
TEST_F(FiguresTest, SortBySizePutsTheMeasuredBiggestFirstAndOffGivesBackTheListingOrder)
{
    const HTREEITEM top = Item({});
    const HTREEITEM alpha = Item({L"alpha"}), beta = Item({L"beta"}), gamma = Item({L"gamma"});
    const std::vector<HTREEITEM> listed = ControlChildren(top);
    // gamma 7,000 bytes, beta 24, alpha not measured.
    tree.ApplySelectionChange(gamma, true);
    tree.ApplySelectionChange(beta, true);
    FinishRun();
    tree.SelectItem(beta);
    std::vector<HTREEITEM> all = Below(top);
    auto marksOf = [&](HTREEITEM item) { return (tree.IsChecked(item) ? 1 : 0) + (tree.IsBold(item) ? 2 : 0); };
    std::vector<int> marks;
    for (HTREEITEM item : all)
        marks.push_back(marksOf(item));
    const std::wstring copied = SelectionCopyText(window.Status().Session());

    auto expectSame = [&](const char* when) {
        EXPECT_EQ(tree.GetSelectedItem(), beta) << when;
        for (size_t at = 0; at < all.size(); ++at)
            EXPECT_EQ(marksOf(all[at]), marks[at]) << when << ", item " << at;
        EXPECT_EQ(SelectionCopyText(window.Status().Session()), copied) << when;
        EXPECT_EQ(ControlChildren(top), tree.Selection().Items().Children(top)) << when;
    };
    tree.SetSortBySize(true);
    EXPECT_EQ(ControlChildren(top), (std::vector<HTREEITEM>{gamma, beta, alpha}));
    expectSame("with the sort on");
    tree.SetSortBySize(false);
    EXPECT_EQ(ControlChildren(top), listed);
    expectSame("with the sort off");
}

// While the sort is on, sizes that arrive put the rows in order as the
// owner tells of them, and a folder opened later opens sorted.
TEST_F(FiguresTest, WithTheSortOnArrivingSizesAndOpeningFoldersFollowIt)
{
    const HTREEITEM top = Item({});
    const HTREEITEM alpha = Item({L"alpha"});
    tree.Expand(alpha, TVE_COLLAPSE);
    work.File(L"alpha\\other\\big.bin", 20000);
    tree.SetSortBySize(true);
    tree.ApplySelectionChange(top, true);
    FinishRun();
    PumpMessages();
    EXPECT_EQ(ControlChildren(top), (std::vector<HTREEITEM>{alpha, Item({L"gamma"}), Item({L"beta"})}));
    // Opened by a key, as the control tells of no expansion after the first.
    tree.SelectItem(alpha);
    tree.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_TRUE(IsExpanded(tree, alpha));
    EXPECT_EQ(ControlChildren(alpha), (std::vector<HTREEITEM>{Item({L"alpha", L"other"}), Item({L"alpha", L"inner"})}));
}

// Each measured row whose parent is measured shows a bar of its share of
// the parent, and every size ends at one x whatever the name's depth and
// length.
TEST_F(FiguresTest, BarsShowEachFoldersShareAndTheSizesEndAtOneX)
{
    // A size wider than the others: "104.49 KB".
    work.File(L"gamma\\more.bin", 100000);
    const HTREEITEM top = Item({});
    tree.ApplySelectionChange(top, true);
    FinishRun();
    tree.SelectItem(nullptr);
    tree.EnsureVisible(Item({L"gamma"}));
    tree.SelectSetFirstVisible(top);
    window.Paint();
    const Printed printed(tree);
    const HTREEITEM alpha = Item({L"alpha"}), gamma = Item({L"gamma"}), inner = Item({L"alpha", L"inner"});
    // The bar's inside is its width less a pixel of frame each side.
    const double inside = ScaleForDpi(kBarWidthAt96Dpi, DpiOfWindow(tree.GetSafeHwnd())) - 2.0;
    struct Share {
        HTREEITEM item;
        double share;
    };
    for (const Share& row : {Share{alpha, 9000.0 / 116024}, Share{gamma, 107000.0 / 116024}, Share{inner, 8000.0 / 9000}})
        EXPECT_NEAR(BarFilled(printed, row.item), inside * row.share, 1.0);
    const int end = NoteEnd(printed, alpha);
    EXPECT_GT(end, 0);
    for (HTREEITEM item : {gamma, inner, Item({L"alpha", L"inner", L"deep"}), Item({L"beta"})})
        EXPECT_NEAR(NoteEnd(printed, item), end, 1);
    EXPECT_TRUE(InfoTip(inner).ends_with(L"\n88.9 % of its folder")) << testing::PrintToString(InfoTip(inner));
}

// What the tree shows on the screen, read back from its window as its
// paints left it, with the columns its header shows.
class ShownTree {
public:
    ShownTree(CFolderTreeCtrl& tree, HWND header)
    {
        HWND window = tree.GetSafeHwnd();
        GetClientRect(window, &client);
        HDC shown = GetDC(window);
        const UniqueMemoryDC dc(CreateCompatibleDC(shown));
        const UniqueGdiObject bitmap(CreateCompatibleBitmap(shown, client.right, client.bottom));
        const HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
        BitBlt(dc.get(), 0, 0, client.right, client.bottom, shown, 0, 0, SRCCOPY);
        ReleaseDC(window, shown);
        pixels.reserve(static_cast<size_t>(client.right) * client.bottom);
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x)
                pixels.push_back(GetPixel(dc.get(), x, y));
        }
        SelectObject(dc.get(), previous);
        // The header's columns in the tree's client coordinates.
        RECT item;
        for (int column = 0; column < 3; ++column) {
            EXPECT_TRUE(Header_GetItemRect(header, column, &item));
            POINT right{item.right, 0};
            MapWindowPoints(header, window, &right, 1);
            edges[column] = right.x;
        }
    }
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * client.right + x]; }

    RECT client{};
    std::vector<COLORREF> pixels;
    // Where "Folder", "Size" and "Share" end.
    LONG edges[3] = {};
};

// Every row's figures in one column inside the tree, whatever scrolls it
// and whatever changes: the sizes of the rows in view end at one x in the
// sizes' column, the share's column ends inside the client area, a name too
// long for its column is cut there, what the screen shows is what a fresh
// paint draws (no row left at an old column, no old text under a new one),
// and the figures' grey reads on the window's colour.
TEST_F(FiguresTest, TheFiguresStandInOneColumnInsideTheTreeThroughScrollsAndChanges)
{
    const std::wstring longName(61, L'n');
    work.Folder(L"gamma\\" + longName);
    work.File(L"gamma\\" + longName + L"\\l.bin", 2000);
    for (int at = 0; at < 39; ++at) {
        const std::wstring name = L"gamma\\s" + std::to_wstring(at);
        work.Folder(name);
        work.File(name + L"\\f.bin", 100 * (at + 1));
    }
    const HWND header = window.AddHeader();
    const HTREEITEM top = Item({}), gamma = Item({L"gamma"});
    ListNow(tree, gamma);
    tree.Expand(gamma, TVE_EXPAND);
    tree.ApplySelectionChange(top, true);
    FinishRun();
    const HTREEITEM longRow = Item({L"gamma", longName.c_str()});
    ASSERT_NE(longRow, nullptr);
    tree.SelectSetFirstVisible(Item({L"alpha"}));
    const COLORREF background = GetSysColor(COLOR_WINDOW);

    auto settle = [&] {
        for (int round = 0; round < 3; ++round) {
            PumpMessages();
            UpdateWindow(tree.GetSafeHwnd());
        }
    };
    // Other tests' folders on P: may stand between the drive and the work
    // folder: the drive's row asks for no sizes in view.
    auto check = [&](const char* after, size_t sizesInView = 5) {
        settle();
        const ShownTree shown(tree, header);
        const Printed fresh(tree);
        size_t differing = 0;
        for (int y = 0; y < shown.client.bottom; ++y) {
            for (int x = 0; x < shown.client.right; ++x)
                differing += shown.At(x, y) != fresh.At(x, y) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << after << ": pixels on the screen that a fresh paint draws otherwise";
        const LONG folderRight = shown.edges[0], shareLeft = shown.edges[1], shareRight = shown.edges[2];
        EXPECT_LE(shareRight, shown.client.right) << after;
        EXPECT_LT(folderRight, shareLeft) << after;
        std::vector<int> sizeEnds;
        double contrast = 21.0;
        for (HTREEITEM row = tree.GetFirstVisibleItem(); row; row = tree.GetNextVisibleItem(row)) {
            RECT label;
            if (!tree.GetItemRect(row, &label, true) || label.top >= shown.client.bottom)
                break;
            if (label.bottom > shown.client.bottom || label.top < 0 || !tree.IsChecked(row))
                continue;
            int end = -1;
            COLORREF darkest = background;
            for (int x = folderRight; x < shareLeft; ++x) {
                for (int y = label.top + 1; y < label.bottom - 1; ++y) {
                    const COLORREF pixel = shown.At(x, y);
                    if (pixel == background)
                        continue;
                    end = x;
                    if (ContrastRatio(pixel, background) > ContrastRatio(darkest, background))
                        darkest = pixel;
                    // Nothing of a name in the gap before the sizes.
                    EXPECT_GE(x, folderRight + 3) << after << ": something drawn at the names' column's edge";
                }
            }
            if (end < 0)
                continue;
            sizeEnds.push_back(end);
            contrast = std::min(contrast, ContrastRatio(darkest, background));
        }
        ASSERT_GE(sizeEnds.size(), sizesInView) << after;
        for (int end : sizeEnds)
            EXPECT_NEAR(end, sizeEnds.front(), 1) << after << ": the sizes end at different x";
        if (sizeEnds.empty())
            return;
        EXPECT_LT(sizeEnds.front(), shareLeft) << after;
        EXPECT_GE(contrast, 4.5) << after << ": the figures' text against the window's colour";
    };

    tree.EnsureVisible(longRow);
    check("the first paint");
    RECT longLabel;
    ASSERT_TRUE(tree.GetItemRect(longRow, &longLabel, true));
    EXPECT_GT(longLabel.right, ShownTree(tree, header).edges[0]) << "the long name fits: it can't show its cut";

    POINT centre{100, 100};
    ClientToScreen(tree.GetSafeHwnd(), &centre);
    for (int turn = 0; turn < 3; ++turn)
        tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
    check("a wheel scroll down");
    for (int turn = 0; turn < 3; ++turn)
        tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
    check("a wheel scroll up");
    for (int step = 0; step < 4; ++step)
        tree.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    check("a scroll to the right");
    tree.SendMessage(WM_HSCROLL, SB_LEFT, 0);
    check("a scroll back to the left");

    // The drive's free space after a change on it, on its row in view.
    const HTREEITEM drive = window.Find({L"P:"});
    tree.SelectSetFirstVisible(drive);
    settle();
    const std::wstring before = tree.RowNoteText(drive).GetString();
    ASSERT_TRUE(WriteSpaceFile());
    // The question is seen on the listing thread; other tests on P: write
    // and delete too, so the row is held to what the platform said just
    // before the question or since.
    static std::atomic<int> asked;
    asked = 0;
    tree.Lister().SetListingHook([](const std::wstring& folder, void*) { asked += folder == L"P:\\" ? 1 : 0; },
                                 nullptr);
    const std::wstring justBefore = PlatformSpace();
    tree.FollowDriveSpace(work.Path(L""));
    std::wstring justAfter;
    EXPECT_TRUE(PumpUntil([&] {
        justAfter = PlatformSpace();
        const std::wstring shown = tree.RowNoteText(drive).GetString();
        return asked > 0 && (shown.ends_with(justBefore) || shown.ends_with(justAfter));
    }, 5000)) << "the drive's space did not follow: " << testing::PrintToString(before) << " asked " << asked.load()
              << " times, the platform said " << testing::PrintToString(justAfter);
    tree.Lister().SetListingHook(nullptr, nullptr);
    check("the drive's new free space", 0);
    DeleteFileW(work.Path(L"space.bin").c_str());
}

// A divider dragged sets its column's width, and the figures follow it; a
// double-click on it gives the column back to the width worked out. A
// drag too wide for the window stops where the figures still fit.
TEST_F(FiguresTest, TheHeadersDividersSetTheColumnsAndTheFiguresFollow)
{
    const HWND header = window.AddHeader();
    const HTREEITEM alpha = Item({L"alpha"});
    tree.ApplySelectionChange(Item({}), true);
    FinishRun();
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    auto shownNow = [&] {
        for (int round = 0; round < 3; ++round) {
            PumpMessages();
            UpdateWindow(tree.GetSafeHwnd());
        }
        return ShownTree(tree, header);
    };
    // Where alpha's size ends on the screen.
    auto sizeEnd = [&](const ShownTree& shown) {
        RECT label;
        EXPECT_TRUE(tree.GetItemRect(alpha, &label, true));
        int end = -1;
        for (int x = shown.edges[0]; x < shown.edges[1]; ++x) {
            for (int y = label.top + 1; y < label.bottom - 1; ++y)
                end = shown.At(x, y) != background ? x : end;
        }
        return end;
    };
    auto drag = [&](int column, int width) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        ASSERT_TRUE(Header_SetItem(header, column, &item));
    };
    const ShownTree worked = shownNow();
    const int workedEnd = sizeEnd(worked);
    ASSERT_GT(workedEnd, 0);
    RECT folderItem;
    ASSERT_TRUE(Header_GetItemRect(header, 0, &folderItem));

    // The drive's free space makes the worked-out column as wide as the
    // window lets it be: the drag makes it narrower.
    drag(0, folderItem.right - folderItem.left - 60);
    const ShownTree narrower = shownNow();
    EXPECT_EQ(narrower.edges[0], worked.edges[0] - 60) << "the names' column did not take the drag";
    EXPECT_EQ(sizeEnd(narrower), workedEnd - 60) << "the sizes did not follow the names' column";
    drag(1, worked.edges[1] - worked.edges[0] + 30);
    const ShownTree widerSizes = shownNow();
    EXPECT_EQ(sizeEnd(widerSizes), workedEnd - 60 + 30) << "the sizes did not follow their own column";

    drag(0, 5000);
    const ShownTree tooWide = shownNow();
    EXPECT_LE(tooWide.edges[2], tooWide.client.right) << "a drag past the edge pushed the share out of the tree";
    EXPECT_GT(sizeEnd(tooWide), tooWide.edges[0]) << "no size shows after a drag past the edge";

    for (int column : {0, 1}) {
        NMHEADERW doubleClick{};
        doubleClick.hdr = NMHDR{header, 1002, static_cast<UINT>(HDN_DIVIDERDBLCLICKW)};
        doubleClick.iItem = column;
        SendMessageW(window.Frame(), WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&doubleClick));
    }
    const ShownTree back = shownNow();
    EXPECT_EQ(back.edges[0], worked.edges[0]) << "the double-clicks did not give the worked-out widths back";
    EXPECT_EQ(sizeEnd(back), workedEnd);
}

// Copy Sizes from the menu of the caret folder: every folder at or below
// it, in the tree's order, sorted while the sort is on; each line's bytes
// those of a platform walk of its folder.
TEST_F(FiguresTest, CopySizesCopiesEachFolderWithItsPlatformFigureInTheTreesOrder)
{
    const HTREEITEM top = Item({});
    tree.ApplySelectionChange(top, true);
    FinishRun();
    tree.SelectItem(top);
    auto copied = [&] {
        tree.SendMessage(WM_COMMAND, ID_COPY_SIZES, 0);
        std::wstring text;
        if (OpenClipboard(tree.GetSafeHwnd())) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                text = static_cast<const wchar_t*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        std::vector<std::pair<std::wstring, uint64_t>> lines;
        for (size_t at = text.find(L"\r\n"); at != std::wstring::npos && at + 2 < text.size();) {
            const size_t end = text.find(L"\r\n", at + 2);
            const std::wstring line = text.substr(at + 2, end - at - 2);
            const size_t tab = line.find(L'\t');
            lines.emplace_back(line.substr(0, tab), std::stoull(line.substr(tab + 1)));
            at = end;
        }
        return lines;
    };
    for (const bool sorted : {false, true}) {
        tree.SetSortBySize(sorted);
        std::vector<HTREEITEM> shown{top};
        for (HTREEITEM item : Below(top))
            shown.push_back(item);
        const auto lines = copied();
        ASSERT_EQ(lines.size(), shown.size()) << (sorted ? "sorted" : "as listed");
        for (size_t at = 0; at < shown.size(); ++at) {
            PathBuffer path;
            ASSERT_TRUE(tree.GetItemPath(shown[at], path));
            EXPECT_EQ(lines[at].first, std::wstring(path)) << (sorted ? "sorted" : "as listed") << ", line " << at;
            EXPECT_EQ(lines[at].second, PlatformWalk(path)) << testing::PrintToString(std::wstring(path));
        }
    }
}

} // namespace
