/*
 * Checks the parsing of a directory query's raw reply, using buffers made in memory instead of a
 * real file system. CraftedReply lays out linked entries, a test may then spoil one field, and
 * ReadAll walks the result through DirectoryQueryReply. Each outcome is judged by two things: the
 * names delivered before the walk stopped, and whether the reply counts as intact. The last test
 * covers the separate rule for which names are plain.
 */
#include "framework/DirectoryQueryReply.h"

#include "framework/DirectoryListing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Where the name starts, which is also the size of the fixed header. sizeof would be too large, as
// it counts the first name character and padding.
constexpr size_t kNameOffset = offsetof(FILE_FULL_DIR_INFORMATION, FileName);

// A reply as a file system would write it: entries 8-aligned, each's
// offset pointing at the next, the last's at nothing.
struct CraftedReply {
    // Zeroed, so an entry's NextEntryOffset stays 0, marking it as the last, until a later Add
    // links it.
    alignas(8) BYTE bytes[1024] = {};
    size_t length = 0;
    std::vector<size_t> starts;

    // Rounds the start up to 8, links the previous entry to it and ends length at the last name
    // byte, without padding. For alpha, b and gamma the starts are 0, 80 and 152: alpha ends at 68
    // + 10 = 78, which rounds up to 80. The final length is 152 + 68 + 10 = 230.
    FILE_FULL_DIR_INFORMATION& Add(const std::wstring& name)
    {
        const size_t start = (length + 7) / 8 * 8;
        if (!starts.empty())
            Entry(starts.size() - 1).NextEntryOffset = static_cast<ULONG>(start - starts.back());
        starts.push_back(start);
        auto& entry = *reinterpret_cast<FILE_FULL_DIR_INFORMATION*>(bytes + start);
        entry.FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
        entry.FileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        std::memcpy(entry.FileName, name.data(), entry.FileNameLength);
        length = start + kNameOffset + entry.FileNameLength;
        return entry;
    }
    FILE_FULL_DIR_INFORMATION& Entry(size_t index)
    {
        return *reinterpret_cast<FILE_FULL_DIR_INFORMATION*>(bytes + starts[index]);
    }
};

struct ReadResult {
    std::vector<std::wstring> names;
    bool intact = false;
};

// The names are copied, so they outlive the buffer. IsIntact is asked only after Next has returned
// null, when the whole walk is known.
ReadResult ReadAll(const BYTE* bytes, size_t length)
{
    ReadResult result;
    DirectoryQueryReply reply(bytes, length);
    while (const FILE_FULL_DIR_INFORMATION* entry = reply.Next())
        result.names.emplace_back(EntryName(*entry));
    result.intact = reply.IsIntact();
    return result;
}

TEST(DirectoryQueryReply, ReadsEveryEntryOfAWellFormedReply)
{
    CraftedReply reply;
    reply.Add(L"alpha");
    reply.Add(L"b");
    reply.Add(L"gamma-long-name");
    ReadResult read = ReadAll(reply.bytes, reply.length);
    EXPECT_EQ(read.names, (std::vector<std::wstring>{L"alpha", L"b", L"gamma-long-name"}));
    EXPECT_TRUE(read.intact);
    EXPECT_TRUE(ReadAll(reply.bytes, 0).intact) << "an empty reply is no fault";
}

// Each lie ends the listing at the entry it touches, as a failed listing,
// without reading past the bytes returned.
TEST(DirectoryQueryReply, AReplyThatLiesEndsTheListingCleanly)
{
    struct Case {
        const char* lie;
        void (*spoil)(CraftedReply&);
        std::vector<std::wstring> before;
    };
    // A bad offset loses only what follows, so the entry holding it is still delivered; a bad name
    // length loses that entry too. In the second case the offset is 230 - 80 = 150, which leads
    // exactly to the first byte not returned. The offset of 8 is aligned but falls inside the
    // entry's own header.
    const Case cases[] = {
        {"an offset past the end", [](CraftedReply& r) { r.Entry(1).NextEntryOffset = 4096; }, {L"alpha", L"b"}},
        {"an offset just past the returned bytes",
         [](CraftedReply& r) { r.Entry(1).NextEntryOffset = static_cast<ULONG>(r.length - r.starts[1]); },
         {L"alpha", L"b"}},
        {"a name length past the end", [](CraftedReply& r) { r.Entry(2).FileNameLength = 4000; }, {L"alpha", L"b"}},
        {"a name length of an odd byte count", [](CraftedReply& r) { r.Entry(0).FileNameLength = 3; }, {}},
        {"an offset back into the entry", [](CraftedReply& r) { r.Entry(0).NextEntryOffset = 8; }, {L"alpha"}},
        {"a misaligned offset", [](CraftedReply& r) { r.Entry(0).NextEntryOffset += 2; }, {L"alpha"}},
        {"a reply shorter than one entry's header", [](CraftedReply& r) { r.length = kNameOffset - 1; }, {}},
    };
    for (const Case& test : cases) {
        CraftedReply reply;
        reply.Add(L"alpha");
        reply.Add(L"b");
        reply.Add(L"gamma");
        // Spoiling comes after the last Add, which would otherwise overwrite a changed link or
        // length.
        test.spoil(reply);
        ReadResult read = ReadAll(reply.bytes, reply.length);
        EXPECT_EQ(read.names, test.before) << test.lie;
        EXPECT_FALSE(read.intact) << test.lie;
    }
}

// A zero offset is the last entry: what follows in the buffer is not read.
TEST(DirectoryQueryReply, AZeroOffsetEndsTheReplyThere)
{
    CraftedReply reply;
    reply.Add(L"alpha");
    reply.Add(L"b");
    // The length still covers b, yet the reply counts as intact: unread bytes after the last entry
    // are no fault.
    reply.Entry(0).NextEntryOffset = 0;
    ReadResult read = ReadAll(reply.bytes, reply.length);
    EXPECT_EQ(read.names, std::vector<std::wstring>{L"alpha"});
    EXPECT_TRUE(read.intact);
}

TEST(IsPlainName, RefusesNamesThatWouldNameAnotherFile)
{
    // Separators, colons, nulls and empty names are refused, but leading dots before other text
    // are fine. The explicit length 5 keeps the null inside the string.
    const std::pair<std::wstring, bool> cases[] = {
        {L"plain", true},   {L"with space.txt", true}, {L"..x", true},      {L"a\\b", false},
        {L"a/b", false},    {L"file:stream", false},    {L"", false},        {std::wstring(L"nul\0x", 5), false},
        {L"\\", false},     {L"C:", false},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(IsPlainName(name), plain) << name.size() << " characters";
}

} // namespace
