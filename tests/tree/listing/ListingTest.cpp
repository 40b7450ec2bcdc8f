#include "tests/tree/control/TreeWindow.h"

#include "framework/UniqueHandle.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Listings on the listing threads, one of them held back by the test: the
// window goes on meanwhile, and the children arrive whole, with the marks
// their parent has when they come. Works on the drives prefix's P:.
namespace {

// Holds back the listing of one folder until released, and counts every
// listing the threads start.
class ListingGate {
public:
    ListingGate() : m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    // Holds this folder from now on, and counts afresh.
    void Hold(const std::wstring& folder)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = folder;
        m_listings.clear();
        ResetEvent(m_release.get());
    }
    void Release() { SetEvent(m_release.get()); }
    int Listings(const std::wstring& folder)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listings[folder];
    }

    static void Hook(const std::wstring& folder, void* context)
    {
        auto* gate = static_cast<ListingGate*>(context);
        bool held;
        {
            std::lock_guard<std::mutex> lock(gate->m_mutex);
            ++gate->m_listings[folder];
            held = folder == gate->m_held;
        }
        if (held)
            WaitForSingleObject(gate->m_release.get(), 60000);
    }

private:
    std::mutex m_mutex;
    std::wstring m_held;
    std::map<std::wstring, int> m_listings;
    UniqueKernelHandle m_release;
};

// work ─┬─ alpha ── inner
//       └─ beta
struct Ask {
    HWND window;
    bool answered = false;
};

DWORD WINAPI AskWindow(LPVOID parameter)
{
    auto* ask = static_cast<Ask*>(parameter);
    DWORD_PTR result = 0;
    ask->answered = SendMessageTimeoutW(ask->window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
    return 0;
}

// Whether the window, run by this thread's message loop, answers a message
// another thread sends it within 5 s.
bool AnswersAnotherThread(HWND window)
{
    Ask ask{window};
    const UniqueKernelHandle asker(CreateThread(nullptr, 0, &AskWindow, &ask, 0, nullptr));
    HANDLE waited = asker.get();
    while (MsgWaitForMultipleObjects(1, &waited, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        PumpMessages();
    return ask.answered;
}

class ListingTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const wchar_t* folder : {L"alpha", L"alpha\\inner", L"beta"})
            work.Folder(folder);
        tree.InitImageList();
        tree.InsertDrives();
        tree.Lister().SetListingHook(&ListingGate::Hook, gate.get());
        window.Tree().PopulateChildren(window.Find({L"P:"}));
        tree.Expand(window.Find({L"P:"}), TVE_EXPAND);
        workItem = window.Find({L"P:", work.Root().substr(3, work.Root().size() - 4)});
        ASSERT_NE(workItem, nullptr);
        tree.EnsureVisible(workItem);
        window.Paint();
    }
    void TearDown() override { gate->Release(); }

    // Runs the window's messages until no listing is on its way.
    void FinishListings()
    {
        const DWORD start = GetTickCount();
        while (tree.HasPendingListings() && GetTickCount() - start < 20000) {
            MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            PumpMessages();
        }
        ASSERT_FALSE(tree.HasPendingListings()) << "a listing never arrived";
        window.Paint();
    }

    void PressLabel(HTREEITEM item)
    {
        RECT text;
        ASSERT_TRUE(tree.GetItemRect(item, &text, true));
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(text.left + 4, (text.top + text.bottom) / 2));
    }
    bool Expanded(HTREEITEM item) { return (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
    std::vector<std::wstring> Children() { return window.ChildTexts(workItem); }

    // Made before the window and gone after it: a listing thread may still
    // be in the hook when the window goes.
    std::unique_ptr<ListingGate> gate = std::make_unique<ListingGate>();
    TempTree work{L"P:\\"};
    TreeWindow window;
    CFolderTreeCtrl& tree = window.Tree();
    HTREEITEM workItem = nullptr;
};

TEST_F(ListingTest, AHeldListingLeavesTheWindowFreeAndItsChildrenArriveWholeAndOpen)
{
    gate->Hold(work.Root());
    const DWORD start = GetTickCount();
    PressLabel(workItem);
    EXPECT_LT(GetTickCount() - start, 5000u) << "the press waited for the held listing";
    EXPECT_TRUE(tree.IsListing(workItem));
    EXPECT_TRUE(Children().empty());
    EXPECT_FALSE(Expanded(workItem));
    EXPECT_EQ(tree.GetItemChildrenFlag(workItem), 1) << "the folder lost its button while being listed";
    EXPECT_TRUE(AnswersAnotherThread(tree.GetSafeHwnd()));
    // Over the tree the pointer says that folders are still coming.
    const HCURSOR appStarting = LoadCursorW(nullptr, IDC_APPSTARTING);
    tree.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(tree.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), appStarting);

    gate->Release();
    FinishListings();
    EXPECT_EQ(Sorted(Children()), (std::vector<std::wstring>{L"alpha", L"beta"}));
    EXPECT_TRUE(Expanded(workItem)) << "the press asked for the folder open";
    tree.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(tree.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(GetCursor(), appStarting) << "the pointer kept saying that folders are coming";
    EXPECT_EQ(tree.GetItemChildrenFlag(window.Find({L"P:", work.Root().substr(3, work.Root().size() - 4), L"alpha"})),
              1);
}

// A tick or an untick during the listing takes effect at once; the children
// then come with the marks the folder has when they arrive.
TEST_F(ListingTest, ChildrenArriveWithTheMarksTheirFolderHasWhenTheyCome)
{
    struct Case {
        const char* what;
        bool tickedBefore;
        bool tickedDuring;
    };
    for (const Case& test : {Case{"ticked during the listing", false, true},
                             Case{"unticked during the listing", true, false},
                             Case{"left unticked", false, false}, Case{"left ticked", true, true}}) {
        SCOPED_TRACE(test.what);
        const std::wstring fresh = std::wstring(L"new-") + (test.tickedBefore ? L"t" : L"u") +
                                   (test.tickedDuring ? L"t" : L"u");
        tree.ApplySelectionChange(workItem, test.tickedBefore);
        work.Folder(fresh);
        gate->Hold(work.Root());
        tree.PopulateChildren(workItem);
        ASSERT_TRUE(tree.IsListing(workItem));
        tree.ApplySelectionChange(workItem, test.tickedDuring);
        EXPECT_EQ(tree.IsChecked(workItem), test.tickedDuring);
        EXPECT_EQ(window.SelectedPaths().size(), test.tickedDuring ? 1u : 0u);
        gate->Release();
        FinishListings();
        HTREEITEM item = tree.Selection().Items().FindChild(workItem, fresh);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(tree.IsChecked(item), test.tickedDuring);
        EXPECT_EQ(tree.IsBold(item), test.tickedDuring);
        EXPECT_EQ(tree.IsChecked(workItem), test.tickedDuring) << "the arrival changed the folder's own tick";
        EXPECT_EQ(window.SelectedPaths().size(), test.tickedDuring ? 1u : 0u);
    }
}

// Presses, a collapse and a press elsewhere during the listing join it: the
// folder is listed once, its children come once, the last wish holds.
TEST_F(ListingTest, PressesDuringTheListingStartNoSecondListing)
{
    gate->Hold(work.Root());
    PressLabel(workItem);     // open, please
    tree.PopulateChildren(workItem);
    PressLabel(workItem);     // no, leave it closed
    PressLabel(workItem);     // open after all
    HTREEITEM drive = window.Find({L"P:"});
    tree.SelectItem(drive);
    tree.PopulateChildren(drive); // a press elsewhere
    EXPECT_TRUE(tree.IsListing(workItem));
    gate->Release();
    FinishListings();
    EXPECT_EQ(gate->Listings(work.Root()), 1);
    EXPECT_EQ(Sorted(Children()), (std::vector<std::wstring>{L"alpha", L"beta"}));
    EXPECT_TRUE(Expanded(workItem));

    // A collapse during the next listing takes the wish back.
    work.Folder(L"gamma");
    gate->Hold(work.Root());
    PressLabel(workItem); // collapses at once, since it shows children
    EXPECT_FALSE(Expanded(workItem));
    PressLabel(workItem);
    PressLabel(workItem);
    gate->Release();
    FinishListings();
    EXPECT_EQ(gate->Listings(work.Root()), 1);
    EXPECT_EQ(Sorted(Children()), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));
    EXPECT_FALSE(Expanded(workItem));
}

// Closing the window while a listing is stuck (a hook that never returns in
// time stands for a call cancel cannot stop) ends within the bound.
TEST_F(ListingTest, ClosingDuringAStuckListingEndsWithinTheBound)
{
    gate->Hold(work.Root());
    auto closing = std::make_unique<TreeWindow>();
    {
        closing->Tree().Lister().SetListingHook(&ListingGate::Hook, gate.get());
        closing->Tree().InsertDrives();
        HTREEITEM drive = closing->Find({L"P:"});
        closing->Tree().PopulateChildren(drive);
        HTREEITEM item = closing->Tree().Selection().Items().FindChild(drive, work.Root().substr(3, work.Root().size() - 4));
        ASSERT_NE(item, nullptr);
        closing->Tree().PopulateChildren(item);
        ASSERT_TRUE(closing->Tree().IsListing(item));
    }
    // The window goes first: Wine spends its own time on a second top-level
    // window's end. What is timed is the tree's end, its listings with it.
    DestroyWindow(closing->Frame());
    const DWORD start = GetTickCount();
    closing.reset();
    const DWORD spent = GetTickCount() - start;
    EXPECT_LT(spent, 2000u) << "closing waited for the stuck listing";
}

// An F5 relisting of the parent that is ready, but not yet taken, when a
// key ticks one of its children would delete that child in the middle of
// the key's handling: the key takes only its own listing, so it ticks a
// child that is still there, and the parent's listing then removes it, its
// tick with it, through its own message.
TEST_F(ListingTest, AKeyTakesOnlyItsOwnListingAndAParentsRelistingComesAfter)
{
    tree.PopulateChildren(workItem);
    FinishListings();
    tree.Expand(workItem, TVE_EXPAND);
    HTREEITEM alpha = tree.Selection().Items().FindChild(workItem, L"alpha");
    ASSERT_NE(alpha, nullptr);
    tree.SelectItem(alpha);
    gate->Hold(work.Root());
    tree.Refresh();
    ASSERT_TRUE(tree.IsListing(workItem));
    RemoveTree(work.Path(L"alpha\\"));
    gate->Release();
    // Ready on its thread, its notice not yet handled: this thread pumps no
    // message until the key is over.
    Sleep(1000);

    tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_TRUE(tree.Selection().Items().Contains(alpha)) << "the key's listing applied the parent's";
    EXPECT_TRUE(tree.IsChecked(alpha));
    EXPECT_EQ(window.SelectedPaths().size(), 1u);

    FinishListings();
    EXPECT_FALSE(tree.Selection().Items().Contains(alpha));
    EXPECT_EQ(Sorted(Children()), std::vector<std::wstring>{L"beta"});
    EXPECT_TRUE(window.SelectedPaths().empty());
    EXPECT_FALSE(tree.IsBold(workItem));
}

// A second F5 while the first one's listing of an open folder is on its
// way, after that listing read the folder but before it is taken: the second
// joins it and lists the folder again, so the change made in between shows.
TEST_F(ListingTest, F5DuringAListingThatReadTheFolderBeforeAChangeListsItAgain)
{
    tree.PopulateChildren(workItem);
    FinishListings();
    tree.Expand(workItem, TVE_EXPAND);
    gate->Hold(work.Root());
    tree.Refresh();
    ASSERT_TRUE(tree.IsListing(workItem));
    gate->Release();
    // Ready on its thread, its notice not yet handled: this thread pumps no
    // message meanwhile.
    Sleep(1000);
    work.Folder(L"gamma");
    tree.Refresh();
    FinishListings();
    EXPECT_EQ(Sorted(Children()), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}))
        << "F5 took a listing made before the change for its own";
    EXPECT_TRUE(Expanded(workItem));
}

// A folder from the command line whose parent's listing is held: the call
// returns, the window answers, and the folder ends ticked, with nothing
// missing, once the listing is released.
TEST_F(ListingTest, AStartFolderWaitsForNoListingAndEndsTickedWhenItArrives)
{
    gate->Hold(work.Root());
    bool told = false;
    std::vector<CString> missing{CString(L"not told")};
    tree.TickFolders({CString(work.Path(L"alpha\\inner").c_str())}, [&](const std::vector<CString>& names) {
        told = true;
        missing = names;
    });
    EXPECT_FALSE(told);
    // The drive is listed first, then the held folder.
    for (const DWORD start = GetTickCount(); !tree.IsListing(workItem) && GetTickCount() - start < 10000;) {
        Sleep(5);
        PumpMessages();
    }
    EXPECT_TRUE(tree.IsListing(workItem));
    EXPECT_TRUE(AnswersAnotherThread(tree.GetSafeHwnd()));
    EXPECT_FALSE(told) << "resolved past a held listing";

    gate->Release();
    FinishListings();
    PumpMessages();
    EXPECT_TRUE(told);
    EXPECT_TRUE(missing.empty());
    HTREEITEM inner = window.Find({L"P:", work.Root().substr(3, work.Root().size() - 4), L"alpha", L"inner"});
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(tree.IsChecked(inner));
    EXPECT_EQ(window.SelectedPaths().size(), 1u);
}

// A drive whose root does not answer (its type, label and probe held, as a
// disconnected share holds them) keeps no one waiting: every drive is in,
// in letter order, that one as its bare letter without a button, and the
// window answers. Its label, button and first level come when it answers.
TEST(HeldDrive, ShowsAtOnceAsItsLetterAndGetsItsLabelAndButtonWhenItAnswers)
{
    auto gate = std::make_unique<ListingGate>();
    gate->Hold(L"M:\\");
    TreeWindow window;
    CFolderTreeCtrl& tree = window.Tree();
    tree.Lister().SetListingHook(&ListingGate::Hook, gate.get());
    tree.InitImageList();
    tree.InsertDrives();
    std::wstring letters;
    for (const std::wstring& text : window.ChildTexts(TVI_ROOT))
        letters += text[0];
    EXPECT_EQ(letters, L"ABCDMNPY");
    HTREEITEM drive = window.Find({L"M:"});
    ASSERT_NE(drive, nullptr) << "the held drive is not shown as its letter";
    EXPECT_EQ(tree.GetItemChildrenFlag(drive), 0);
    EXPECT_TRUE(tree.IsListing(drive));
    EXPECT_NE(window.Find({L"A:", L"Disk"}), nullptr) << "the other drives waited for the held one";
    EXPECT_TRUE(AnswersAnotherThread(tree.GetSafeHwnd()));

    gate->Release();
    for (const DWORD start = GetTickCount(); tree.HasPendingListings() && GetTickCount() - start < 20000;) {
        Sleep(5);
        PumpMessages();
    }
    EXPECT_EQ(window.Find({L"M:"}), nullptr);
    ASSERT_EQ(window.Find({L"M: [System]"}), drive);
    EXPECT_EQ(tree.GetItemChildrenFlag(drive), 1);
    EXPECT_NE(window.Find({L"M: [System]", L"Windows"}), nullptr);
    EXPECT_EQ(window.Path(window.Find({L"M: [System]", L"Data"})), L"M:\\Data\\");
}

// A ticked folder listed again after new subfolders appeared gets them
// ticked, and marks nothing else: an existing child's marks, changed behind
// the rules' back, stay as they were.
TEST_F(ListingTest, ATickedFolderListedAgainMarksOnlyItsNewChildren)
{
    tree.PopulateChildren(workItem);
    FinishListings();
    tree.ApplySelectionChange(workItem, true);
    HTREEITEM alpha = tree.Selection().Items().FindChild(workItem, L"alpha");
    ASSERT_NE(alpha, nullptr);
    tree.SetItemState(alpha, 0, TVIS_BOLD);
    work.Folder(L"gamma");
    tree.PopulateChildren(workItem);
    FinishListings();
    HTREEITEM gamma = tree.Selection().Items().FindChild(workItem, L"gamma");
    ASSERT_NE(gamma, nullptr);
    EXPECT_TRUE(tree.IsChecked(gamma));
    EXPECT_TRUE(tree.IsBold(gamma));
    EXPECT_TRUE(tree.IsChecked(alpha));
    EXPECT_FALSE(tree.IsBold(alpha)) << "the listing marked a child it did not bring";
}

} // namespace
