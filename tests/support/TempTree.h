#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// A real folder tree on disk for one test, removed again at the end.
class TempTree {
public:
    // Makes a fresh folder below base, or below the user's temp folder.
    explicit TempTree(const std::wstring& base = L"");
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root with its final backslash.
    const std::wstring& Root() const { return m_root; }
    std::wstring Path(const std::wstring& relative) const { return m_root + relative; }

    void Folder(const std::wstring& relative) const;
    // A chain of folders, one in the other, each named by its own letter
    // (first, first + 1, ...) repeated nameLength times; returns the path of
    // the deepest relative to the root, with its final backslash.
    std::wstring Chain(int levels, size_t nameLength, wchar_t first) const;
    void File(const std::wstring& relative, uint64_t size, DWORD attributes = FILE_ATTRIBUTE_NORMAL) const;

private:
    std::wstring m_root;
};

void RemoveTree(const std::wstring& folderWithBackslash);

std::wstring CurrentDirectory();

std::vector<std::wstring> Sorted(std::vector<std::wstring> texts);
