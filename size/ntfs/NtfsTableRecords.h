#pragma once

#include <cstdint>

// What the table's reader and its passes share of a record's number and of
// the flags the reader notes beside the record's own.

// Records 0 to 15 are the metafiles ($MFT, $LogFile, $Bitmap, ...), which no
// listing shows; $Extend (11) holds the rest of them. The root is 5.
constexpr uint32_t kRootRecord = 5;
constexpr uint32_t kFirstUserRecord = 16;

// What the reader notes of a record, in its flags beside the record's own.
constexpr uint16_t kHasInformation = 0x0100;
constexpr uint16_t kHasData = 0x0200;
constexpr uint16_t kIsExtension = 0x0400;
constexpr uint16_t kHasList = 0x0800;
constexpr uint16_t kIsBase = 0x1000;

// Every this many records a pass asks whether the read was cancelled.
constexpr uint32_t kRecordsPerCancelCheck = 4096;
