#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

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
    void File(const std::wstring& relative, uint64_t size, DWORD attributes = FILE_ATTRIBUTE_NORMAL) const;

private:
    std::wstring m_root;
};

void RemoveTree(const std::wstring& folderWithBackslash);
