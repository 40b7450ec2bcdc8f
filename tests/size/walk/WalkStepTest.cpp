/*
 * Checks, without touching the disk, what a size walk does with one directory entry: skip it,
 * descend into it or count it. A constant table pairs attribute bits and a reparse tag with the
 * expected step. One test copies each row into a find record, asks for the step and compares the
 * two by name, so a new kind of entry needs only a new row.
 */
#include "size/walk/WalkStep.h"

#include <gtest/gtest.h>


namespace {

constexpr DWORD kDirectory = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
constexpr DWORD kRecallOnOpen = 0x00040000;
// Folders and files part here: a folder with this bit or the offline one is still entered, while a
// file with either is passed over. Recall on open stops both.
constexpr DWORD kRecallOnDataAccess = 0x00400000;
constexpr DWORD kOffline = FILE_ATTRIBUTE_OFFLINE;

struct Case {
    const char* what;
    DWORD attributes;
    // Goes into dwReserved0, which Windows fills with a tag only when the reparse attribute is
    // set; 0 beside that attribute stands for an unknown tag.
    DWORD tag;
    WalkStep expected;
};

// The link tags carry bit 0x20000000, Windows' mark for a name surrogate: 0xA0000003 has it,
// 0x9000001A and 0x80000013 do not.
constexpr Case kCases[] = {
    {"plain file", FILE_ATTRIBUTE_ARCHIVE, 0, WalkStep::Add},
    {"plain folder", kDirectory, 0, WalkStep::Enter},
    {"hidden system file", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0, WalkStep::Add},
    // A tag is read only where the attribute says there is one.
    {"file with a stray tag but no reparse point", 0, 0xA000000C, WalkStep::Add},
    // Links: the tag redirects to another name, or the platform gave none.
    {"symbolic link to a folder", kDirectory | kReparse, 0xA000000C, WalkStep::PassOver},
    {"symbolic link to a file", kReparse, 0xA000000C, WalkStep::PassOver},
    {"junction", kDirectory | kReparse, 0xA0000003, WalkStep::PassOver},
    {"WSL symbolic link", kReparse, 0xA000001D, WalkStep::PassOver},
    {"folder reparse point of unknown tag", kDirectory | kReparse, 0, WalkStep::PassOver},
    {"file reparse point of unknown tag", kReparse, 0, WalkStep::PassOver},
    // Reparse points that hold their data here.
    {"cloud folder", kDirectory | kReparse, 0x9000001A, WalkStep::Enter},
    {"cloud folder, subtag 1", kDirectory | kReparse, 0x9000101A, WalkStep::Enter},
    {"cloud sync root", kDirectory | kReparse, 0x9000701A, WalkStep::Enter},
    {"cloud folder, subtag F", kDirectory | kReparse, 0x9000F01A, WalkStep::Enter},
    {"cloud file, present here", kReparse, 0x9000001A, WalkStep::Add},
    {"deduplicated file", kReparse, 0x80000013, WalkStep::Add},
    {"file compressed by the system", kReparse | FILE_ATTRIBUTE_COMPRESSED, 0x80000017, WalkStep::Add},
    {"app execution alias", kReparse, 0x8000001B, WalkStep::Add},
    {"projected folder", kDirectory | kReparse, 0x9000001C, WalkStep::Enter},
    // Items whose content is not on this machine.
    {"folder not brought down", kDirectory | kReparse | kRecallOnOpen, 0x9000001A, WalkStep::PassOver},
    {"plain folder to recall on open", kDirectory | kRecallOnOpen, 0, WalkStep::PassOver},
    {"file to recall on open", kRecallOnOpen, 0, WalkStep::PassOver},
    {"folder to recall on data access", kDirectory | kRecallOnDataAccess, 0, WalkStep::Enter},
    {"cloud file only online", kReparse | kRecallOnDataAccess, 0x9000001A, WalkStep::PassOver},
    {"file to recall on data access", kRecallOnDataAccess, 0, WalkStep::PassOver},
    {"offline folder", kDirectory | kOffline, 0, WalkStep::Enter},
    {"offline file", kOffline, 0, WalkStep::PassOver},
    // A link stays a link whatever else it carries.
    {"offline symbolic link to a folder", kDirectory | kReparse | kOffline, 0xA000000C, WalkStep::PassOver},
};

// Turns a step into text so that a failed comparison prints a readable word instead of the enum's
// raw value.
const char* Name(WalkStep step)
{
    switch (step) {
    case WalkStep::PassOver:
        return "PassOver";
    case WalkStep::Enter:
        return "Enter";
    case WalkStep::Add:
        return "Add";
    }
    // Reached only by a value outside the three above; it equals no expected name in the table, so
    // such a result fails.
    return "?";
}

TEST(WalkStepOf, DecidesEachKindOfEntry)
{
    for (const Case& entryCase : kCases) {
        // Zeroed first, so the name, sizes and times are the same in every case and only the two
        // fields set below differ.
        WIN32_FIND_DATAW entry{};
        entry.dwFileAttributes = entryCase.attributes;
        entry.dwReserved0 = entryCase.tag;
        // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row, each by
        // its description.
        EXPECT_STREQ(Name(WalkStepOf(entry)), Name(entryCase.expected)) << entryCase.what;
    }
}

} // namespace
