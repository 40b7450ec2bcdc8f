#include "tree/rules/StartFolders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The command line's folders found one level per listing, on a plain record
// of items: the fake tree carries out the resolver's steps as the control
// does and records them, and a test lets a level's listing arrive by adding
// its children.
namespace {

class FakeTree : public ListingState {
public:
    bool IsListing(HTREEITEM level) const override { return listing.count(level) != 0; }

    // Levels asked for are listing from then on, and the resolver is asked
    // again, as the control asks it.
    void CarryOut(StartFolders& folders, StartFolderSteps steps)
    {
        for (;;) {
            ticked.insert(ticked.end(), steps.foldersToTick.begin(), steps.foldersToTick.end());
            if (steps.levelsToList.empty())
                break;
            for (HTREEITEM level : steps.levelsToList) {
                listed.push_back(level);
                listing.insert(level);
            }
            steps = folders.Advance(items, *this);
        }
        if (steps.firstToShow)
            shown.push_back(steps.firstToShow);
        if (steps.missing) {
            ++notices;
            missing = *steps.missing;
        }
    }

    HTREEITEM Add(HTREEITEM parent, const wchar_t* text)
    {
        HTREEITEM item = reinterpret_cast<HTREEITEM>(++next);
        if (parent == TVI_ROOT)
            items.AddDrive(item, text[0], CString(text));
        else
            items.Add(item, parent, CString(text));
        return item;
    }
    // The level's listing arrives with these children.
    void Arrive(HTREEITEM level, std::initializer_list<const wchar_t*> children)
    {
        for (const wchar_t* child : children)
            Add(level, child);
        listing.erase(level);
    }

    ItemIndex items;
    std::vector<HTREEITEM> listed, ticked, shown;
    std::set<HTREEITEM> listing;
    std::vector<CString> missing;
    int notices = 0;
    uintptr_t next = 0;
};

class StartFoldersTest : public testing::Test {
protected:
    void SetUp() override { drive = tree.Add(TVI_ROOT, L"Z: [Data]"); }

    void Start(std::vector<CString> arguments) { tree.CarryOut(folders, folders.Start(arguments, tree.items, tree)); }
    void Advance() { tree.CarryOut(folders, folders.Advance(tree.items, tree)); }
    std::vector<std::wstring> Missing() const
    {
        std::vector<std::wstring> names;
        for (const CString& name : tree.missing)
            names.emplace_back(name.GetString());
        return names;
    }

    FakeTree tree;
    HTREEITEM drive = nullptr;
    StartFolders folders;
    const int& notices = tree.notices;
};

TEST_F(StartFoldersTest, EachLevelIsListedAgainAndTheFolderIsTickedWhenReached)
{
    Start({CString(L"Z:\\Docs\\Old")});
    EXPECT_EQ(tree.listed, std::vector<HTREEITEM>{drive});
    EXPECT_TRUE(folders.IsResolving());
    tree.Arrive(drive, {L"Docs", L"Media"});
    Advance();
    HTREEITEM docs = tree.items.FindChild(drive, L"Docs");
    ASSERT_EQ(tree.listed.size(), 2u);
    EXPECT_EQ(tree.listed[1], docs);
    EXPECT_TRUE(tree.ticked.empty());
    EXPECT_EQ(notices, 0) << "told before every name was resolved";

    tree.Arrive(docs, {L"Old"});
    Advance();
    HTREEITEM old = tree.items.FindChild(docs, L"Old");
    EXPECT_EQ(tree.ticked, std::vector<HTREEITEM>{old});
    EXPECT_EQ(tree.shown, std::vector<HTREEITEM>{old});
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(Missing().empty());
    EXPECT_FALSE(folders.IsResolving());
    Advance();
    EXPECT_EQ(notices, 1) << "told twice";
}

// Windows names are alike whatever their case: the exact name wins, then a
// name that differs in case; forward slashes and a final backslash are fine.
TEST_F(StartFoldersTest, NamesAreFoundWhateverTheirLetterCase)
{
    tree.Arrive(drive, {L"docs", L"Docs", L"MEDIA"});
    Start({CString(L"z:/Docs/"), CString(L"Z:\\media")});
    tree.listing.clear();
    Advance();
    EXPECT_EQ(tree.ticked,
              (std::vector<HTREEITEM>{tree.items.FindChild(drive, L"Docs"), tree.items.FindChild(drive, L"MEDIA")}));
    EXPECT_EQ(tree.shown.size(), 1u);
    EXPECT_EQ(tree.shown[0], tree.items.FindChild(drive, L"Docs")) << "the first named is the caret";
    EXPECT_EQ(notices, 1);
}

// The missing are told together, once, only when the last name is resolved:
// a folder that is not listed, a drive the tree lacks, a level deleted while
// its listing was on its way (F5), and an argument that names no drive path.
TEST_F(StartFoldersTest, TheMissingAreToldOnceWhenEveryNameIsResolved)
{
    HTREEITEM gone = tree.Add(drive, L"Gone");
    Start({CString(L"Z:\\Nope"), CString(L"Q:\\Else"), CString(L"Z:\\Gone\\Below"), CString(L"\\\\server\\share"),
           CString(L"")});
    EXPECT_EQ(notices, 0);
    tree.Arrive(drive, {});
    Advance();
    EXPECT_EQ(notices, 0) << "Gone's listing is still on its way";
    tree.items.Remove(gone);
    tree.listing.clear();
    Advance();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Missing(), (std::vector<std::wstring>{L"Z:\\Nope", L"Q:\\Else", L"Z:\\Gone\\Below", L"\\\\server\\share", L""}));
    EXPECT_TRUE(tree.ticked.empty());
    EXPECT_TRUE(tree.shown.empty());
}

// A drive that does not answer holds its folders back, not the others,
// which are ticked as they are found; the notice waits for the last.
TEST_F(StartFoldersTest, AFolderOnADriveThatDoesNotAnswerHoldsOnlyItself)
{
    HTREEITEM slow = tree.Add(TVI_ROOT, L"W:");
    tree.Arrive(drive, {L"Docs"});
    Start({CString(L"W:\\Deep"), CString(L"Z:\\Docs")});
    tree.listing.erase(drive);
    Advance();
    EXPECT_EQ(tree.ticked, std::vector<HTREEITEM>{tree.items.FindChild(drive, L"Docs")});
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(folders.IsResolving());
    tree.Arrive(slow, {L"Deep"});
    Advance();
    EXPECT_EQ(tree.ticked.size(), 2u);
    EXPECT_EQ(tree.shown, std::vector<HTREEITEM>{tree.items.FindChild(slow, L"Deep")});
    EXPECT_EQ(notices, 1);
}

} // namespace
