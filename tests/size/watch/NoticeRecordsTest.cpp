#include "size/watch/NoticeRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Notice buffers laid out as ReadDirectoryChangesW lays them: records of
// 12 bytes of fields and their name, each but the last starting where the
// one before says (on a DWORD boundary), the last one as long as its name
// needs.
namespace {

struct Record {
    std::wstring name;
    DWORD action;
};

std::vector<BYTE> Layout(const std::vector<Record>& records)
{
    std::vector<BYTE> buffer;
    for (size_t at = 0; at < records.size(); ++at) {
        const size_t start = buffer.size();
        const auto nameBytes = static_cast<DWORD>(records[at].name.size() * sizeof(wchar_t));
        const size_t length = 12 + nameBytes;
        const bool last = at + 1 == records.size();
        const size_t next = last ? 0 : (length + 3) & ~size_t{3};
        buffer.resize(start + (last ? length : next));
        const DWORD fields[3] = {static_cast<DWORD>(next), records[at].action, nameBytes};
        std::memcpy(buffer.data() + start, fields, sizeof fields);
        std::memcpy(buffer.data() + start + 12, records[at].name.data(), nameBytes);
    }
    return buffer;
}

std::vector<std::wstring> Names(const std::vector<NoticeRecord>& records)
{
    std::vector<std::wstring> names;
    for (const NoticeRecord& record : records)
        names.emplace_back(record.name);
    return names;
}

TEST(NoticeRecords, EveryRecordIsReadWhateverItsNamesLength)
{
    struct Case {
        const char* what;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"a last record of a one-letter name: 14 bytes", {{L"Xx", FILE_ACTION_ADDED}, {L"a", FILE_ACTION_REMOVED}}},
        {"a one-letter name alone", {{L"X", FILE_ACTION_RENAMED_OLD_NAME}}},
        {"a rename's two records, then a change below",
         {{L"P\\old", FILE_ACTION_RENAMED_OLD_NAME}, {L"P\\new", FILE_ACTION_RENAMED_NEW_NAME},
          {L"P\\new\\f.bin", FILE_ACTION_MODIFIED}}},
        {"odd and even lengths side by side", {{L"b", FILE_ACTION_ADDED}, {L"cc", FILE_ACTION_ADDED}, {L"d", 3}}},
    };
    for (const Case& test : cases) {
        const std::vector<BYTE> buffer = Layout(test.records);
        const std::vector<NoticeRecord> read = ReadNoticeRecords(buffer.data(), static_cast<DWORD>(buffer.size()));
        std::vector<std::wstring> expected;
        for (const Record& record : test.records)
            expected.push_back(record.name);
        EXPECT_EQ(Names(read), expected) << test.what;
        for (size_t at = 0; at < read.size() && at < test.records.size(); ++at)
            EXPECT_EQ(read[at].action, test.records[at].action) << test.what << ", record " << at;
    }
}

// What a buffer claims past its end is not read: a name cut at the end, a
// next record that would start past it, a buffer too short for a record.
TEST(NoticeRecords, NothingPastTheBufferIsRead)
{
    std::vector<BYTE> cut = Layout({{L"Xx", FILE_ACTION_ADDED}, {L"abcdef", FILE_ACTION_ADDED}});
    cut.resize(cut.size() - 6);
    EXPECT_EQ(Names(ReadNoticeRecords(cut.data(), static_cast<DWORD>(cut.size()))),
              (std::vector<std::wstring>{L"Xx", L"abc"}));

    std::vector<BYTE> leads = Layout({{L"Xx", FILE_ACTION_ADDED}});
    const DWORD beyond = 4096;
    std::memcpy(leads.data(), &beyond, sizeof beyond);
    EXPECT_EQ(Names(ReadNoticeRecords(leads.data(), static_cast<DWORD>(leads.size()))),
              (std::vector<std::wstring>{L"Xx"}));

    const std::vector<BYTE> whole = Layout({{L"a", FILE_ACTION_ADDED}});
    EXPECT_TRUE(ReadNoticeRecords(whole.data(), 11).empty());
    EXPECT_TRUE(ReadNoticeRecords(whole.data(), 0).empty());
}

} // namespace
