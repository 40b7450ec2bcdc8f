// The file-table reader, built for Linux with the address and
// undefined-behaviour sanitizers, fed fixture volumes that libFuzzer's
// input changes: each 8 bytes of input are one change, aimed at a part of
// the volume a hostile one would change (the boot sector, $MFT's first
// record, a record's header, an attribute's header, a mapping-pairs array,
// an attribute list, a file reference), a byte or a little-endian value.
// Changes to a record are made with its update sequence undone and put back,
// so that they reach the parsing behind that check. Every input must end in
// a table or a refusal, within libFuzzer's -timeout; the outcomes are
// counted and printed at exit.
//
// QUARVEL_FUZZ_IMAGES: the images, separated by ':'.
#include "size/ntfs/NtfsFormat.h"
#include "size/ntfs/NtfsTable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Image {
    std::vector<uint8_t> bytes;
    NtfsBoot boot;
    std::vector<uint64_t> records; // offsets of the table's first records
};

std::vector<Image> g_images;
std::array<uint64_t, 6> g_outcomes{};
uint64_t g_inputs = 0;

uint64_t Get(const uint8_t* bytes, size_t size)
{
    uint64_t value = 0;
    for (size_t index = 0; index < size; ++index)
        value |= static_cast<uint64_t>(bytes[index]) << (8 * index);
    return value;
}

// The offsets of records in the first run of $MFT, where the fixtures keep
// the metafiles and the folders the tests made.
std::vector<uint64_t> TableRecords(const Image& image)
{
    std::vector<uint64_t> offsets;
    const uint64_t mft = image.boot.mftCluster * image.boot.bytesPerCluster;
    if (mft + image.boot.bytesPerRecord > image.bytes.size())
        return offsets;
    std::vector<uint8_t> first(image.bytes.begin() + static_cast<std::ptrdiff_t>(mft),
                               image.bytes.begin() + static_cast<std::ptrdiff_t>(mft + image.boot.bytesPerRecord));
    if (!ApplyUpdateSequence(first))
        return offsets;
    const auto view = RecordView::Parse(first);
    if (!view)
        return offsets;
    for (const AttributeView& attribute : view->Attributes()) {
        if (attribute.type != static_cast<uint32_t>(NtfsAttribute::Data) || attribute.resident || attribute.nameLength)
            continue;
        const auto runs = DecodeRuns(attribute.runs);
        if (!runs || runs->empty() || !runs->front().lcn)
            break;
        const uint64_t start = *runs->front().lcn * image.boot.bytesPerCluster;
        const uint64_t end = std::min<uint64_t>(start + runs->front().clusters * image.boot.bytesPerCluster,
                                                image.bytes.size());
        for (uint64_t at = start; at + image.boot.bytesPerRecord <= end && offsets.size() < 4096;
             at += image.boot.bytesPerRecord)
            offsets.push_back(at);
        break;
    }
    return offsets;
}

void LoadImages()
{
    const char* list = std::getenv("QUARVEL_FUZZ_IMAGES");
    std::string paths = list ? list : "";
    for (size_t start = 0; start <= paths.size();) {
        const size_t end = std::min(paths.find(':', start), paths.size());
        const std::string path = paths.substr(start, end - start);
        start = end + 1;
        if (path.empty())
            continue;
        std::ifstream file(path, std::ios::binary);
        Image image;
        image.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        const auto boot = image.bytes.size() >= 4096 ? ParseNtfsBoot({image.bytes.data(), 4096}) : std::nullopt;
        if (!boot) {
            std::fprintf(stderr, "table_fuzzer: %s is no NTFS image\n", path.c_str());
            std::exit(2);
        }
        image.boot = *boot;
        image.records = TableRecords(image);
        std::fprintf(stderr, "table_fuzzer: %s, %zu bytes, %zu records to aim at\n", path.c_str(),
                     image.bytes.size(), image.records.size());
        g_images.push_back(std::move(image));
    }
    if (g_images.empty()) {
        std::fprintf(stderr, "table_fuzzer: QUARVEL_FUZZ_IMAGES names no image\n");
        std::exit(2);
    }
}

void PrintOutcomes()
{
    static const char* const names[] = {"read", "not NTFS", "unreadable", "damaged", "unsupported", "cancelled"};
    std::fprintf(stderr, "table_fuzzer: %llu inputs:", static_cast<unsigned long long>(g_inputs));
    for (size_t index = 0; index < g_outcomes.size(); ++index)
        std::fprintf(stderr, " %s %llu", names[index], static_cast<unsigned long long>(g_outcomes[index]));
    std::fprintf(stderr, "\n");
}

// The image as one input changed it: the changed bytes only, over the
// shared image.
class ChangedVolume : public VolumeSource {
public:
    explicit ChangedVolume(const Image& image) : m_image(image) {}

    void Set(uint64_t offset, uint8_t value)
    {
        if (offset < m_image.bytes.size())
            m_changes.emplace_back(offset, value);
    }
    uint8_t At(uint64_t offset) const
    {
        for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
            if (change->first == offset)
                return change->second;
        }
        return m_image.bytes[offset];
    }

    bool Read(uint64_t offset, void* buffer, uint32_t length) override
    {
        if (offset > m_image.bytes.size() || length > m_image.bytes.size() - offset)
            return false;
        std::memcpy(buffer, m_image.bytes.data() + offset, length);
        for (const auto& [at, value] : m_changes) {
            if (at >= offset && at - offset < length)
                static_cast<uint8_t*>(buffer)[at - offset] = value;
        }
        return true;
    }
    bool Length(uint64_t& bytes) override
    {
        bytes = m_image.bytes.size();
        return true;
    }

private:
    const Image& m_image;
    std::vector<std::pair<uint64_t, uint8_t>> m_changes;
};

// One record changed behind its update sequence: undone, changed, redone.
void ChangeRecord(ChangedVolume& volume, const Image& image, uint64_t at, size_t field, uint64_t value, size_t size)
{
    const uint32_t length = image.boot.bytesPerRecord;
    std::vector<uint8_t> record(length);
    for (uint32_t index = 0; index < length; ++index)
        record[index] = volume.At(at + index);
    if (std::memcmp(record.data(), "FILE", 4) != 0 || !ApplyUpdateSequence(record))
        return;
    for (size_t index = 0; index < size && field + index < length; ++index)
        record[field + index] = static_cast<uint8_t>(value >> (8 * index));
    if (!ProtectUpdateSequence(record))
        return;
    for (uint32_t index = 0; index < length; ++index) {
        if (record[index] != volume.At(at + index))
            volume.Set(at + index, record[index]);
    }
}

// Where in a record the n-th attribute's header starts, or 0.
size_t AttributeStart(const std::vector<uint8_t>& record, size_t n)
{
    size_t at = Get(record.data() + 0x14, 2);
    for (size_t index = 0; at + 8 <= record.size(); ++index) {
        const uint64_t type = Get(record.data() + at, 4), length = Get(record.data() + at + 4, 4);
        if (type == 0xFFFFFFFF || length < 0x18 || at + length > record.size())
            return 0;
        if (index == n)
            return at;
        at += length;
    }
    return 0;
}

// One change: kind, a record, a field and a value.
void Apply(ChangedVolume& volume, const Image& image, const uint8_t* change)
{
    const uint8_t kind = change[0] % 8;
    const size_t recordIndex = Get(change + 1, 2) % std::max<size_t>(image.records.size(), 1);
    const size_t field = Get(change + 3, 2);
    const uint64_t value = Get(change + 5, 3);
    const uint64_t record = image.records.empty() ? 0 : image.records[recordIndex];
    const uint32_t length = image.boot.bytesPerRecord;
    std::vector<uint8_t> fixed(length);
    for (uint32_t index = 0; index < length; ++index)
        fixed[index] = volume.At(record + index);
    const bool readable = ApplyUpdateSequence(fixed);
    switch (kind) {
    case 0: // the boot sector's geometry, positions, serial
        volume.Set(field % 0x50, static_cast<uint8_t>(value));
        return;
    case 1: // a byte anywhere in a record, its update sequence left as it is
        volume.Set(record + field % length, static_cast<uint8_t>(value));
        return;
    case 2: // a record's header: flags, lengths, base reference, sequence
        ChangeRecord(volume, image, record, field % 0x30, value, 1 + change[1] % 4);
        return;
    case 3: // an attribute's header: type, length, form, name, lengths, VCNs
        if (readable) {
            if (const size_t at = AttributeStart(fixed, field >> 8))
                ChangeRecord(volume, image, record, at + (field & 0xFF) % 0x48, value, 1 + change[1] % 8);
        }
        return;
    case 4: // a mapping-pairs array, a byte of it
    case 5: // a value: a list entry, a name's parent reference, a length
        if (readable) {
            if (const size_t at = AttributeStart(fixed, field >> 8)) {
                const size_t runsAt = fixed[at + 8] ? Get(fixed.data() + at + 0x20, 2) : Get(fixed.data() + at + 0x14, 2);
                ChangeRecord(volume, image, record, at + runsAt + (field & 0x3F), value,
                             kind == 4 ? 1 : 1 + change[1] % 8);
            }
        }
        return;
    case 6: // $MFT's own first record
        ChangeRecord(volume, image, image.boot.mftCluster * image.boot.bytesPerCluster, field % length, value,
                     1 + change[1] % 8);
        return;
    default: // a large value where a length or count may stand
        ChangeRecord(volume, image, record, (field % length) & ~size_t{7}, value << 24 | value, 8);
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    LoadImages();
    std::atexit(PrintOutcomes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Image& image = g_images[data[0] % g_images.size()];
    ChangedVolume volume(image);
    for (size_t at = 1; at + 8 <= size && at < 1 + 8 * 16; at += 8)
        Apply(volume, image, data + at);
    NtfsTable table;
    std::atomic<bool> cancel{false};
    std::atomic<bool> stop{false};
    const TableOutcome outcome = table.Read(volume, cancel, stop);
    ++g_inputs;
    ++g_outcomes[static_cast<size_t>(outcome)];
    return 0;
}
