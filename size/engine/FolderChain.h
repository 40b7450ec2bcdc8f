#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the file system names a folder and the folders above it: the file
// reference of each (its record in the volume's file table, and that
// record's sequence number) from the root down, and the volume's serial
// number. Each folder is opened once to ask, never listed.
struct FolderChain {
    std::vector<uint64_t> references;
    uint32_t volumeSerial = 0;
};

// The chain of a drive-letter folder path ("K:\Docs\Old\"); absent when one
// of its folders can't be opened, isn't a folder, or lies on another volume.
std::optional<FolderChain> FolderChainOf(const std::wstring& path);
