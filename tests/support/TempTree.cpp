/*
 * Builds folders and files below a root unique to the process and the object, and deletes the
 * whole tree when the object goes. Paths are joined by plain concatenation, so a base or a tree
 * root must end with a backslash. Creation makes one level at a time, so a parent has to exist
 * before its children. RemoveTree runs at both ends, before the root is made and in the
 * destructor.
 */
#include "tests/support/TempTree.h"

#include "framework/DirectoryListing.h"
#include "framework/UniqueHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TempTree::TempTree(const std::wstring& base)
{
    std::wstring parent = base;
    if (parent.empty()) {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        parent = temp;
    }
    // Shared by all objects of the process: the process id separates test programs running at
    // once, the counter separates trees within one.
    static LONG counter = 0;
    m_root = parent + L"quarvel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(InterlockedIncrement(&counter)) + L"\\";
    // Process ids are reused, so a run that ended early may have left a tree of this name.
    RemoveTree(m_root);
    EXPECT_TRUE(CreateDirectoryW(m_root.c_str(), nullptr)) << "cannot make " << testing::PrintToString(m_root);
}

TempTree::~TempTree()
{
    RemoveTree(m_root);
}

void TempTree::Folder(const std::wstring& relative) const
{
    ASSERT_TRUE(CreateDirectoryW(ExtendedLengthPath(Path(relative)).c_str(), nullptr)) << GetLastError();
}

void TempTree::File(const std::wstring& relative, uint64_t size, DWORD attributes) const
{
    const UniqueFileHandle file(
        CreateFileW(ExtendedLengthPath(Path(relative)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr));
    ASSERT_TRUE(file) << GetLastError();
    // Setting the end leaves a hole, so a file of gigabytes costs no disk.
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    EXPECT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file.get()));
}

// Iterative, so that a tree nested thousands of levels deep can go too:
// folders are removed in the reverse of the order they were found. Paths in
// extended-length form, so that trees past MAX_PATH go on Windows as well.
void RemoveTree(const std::wstring& root)
{
    std::vector<std::wstring> folders{ExtendedLengthPath(root)};
    // By index, since push_back below may move the vector's storage while the loop runs.
    for (size_t next = 0; next < folders.size(); ++next) {
        DirectoryListing listing(folders[next]);
        while (const WIN32_FIND_DATAW* entry = listing.Next()) {
            std::wstring path = folders[next] + entry->cFileName;
            if ((entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(entry->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                folders.push_back(path + L"\\");
            } else if (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // A link to a folder is removed itself and never entered, so its target keeps its
                // content.
                RemoveDirectoryW(path.c_str());
            } else {
                // DeleteFileW refuses a read-only file, so the attributes are reset first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        }
    }
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        RemoveDirectoryW(folder->c_str());
}

std::wstring TempTree::Chain(int levels, size_t nameLength, wchar_t first) const
{
    std::wstring relative;
    for (int level = 0; level < levels; ++level) {
        relative += std::wstring(nameLength, static_cast<wchar_t>(first + level)) + L"\\";
        Folder(relative);
    }
    return relative;
}

std::wstring CurrentDirectory()
{
    wchar_t buffer[4096];
    DWORD length = GetCurrentDirectoryW(4096, buffer);
    return std::wstring(buffer, length);
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}
