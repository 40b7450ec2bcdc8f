#pragma once

#include "framework/UniqueHandle.h"

#include <windows.h>
#include <tlhelp32.h>

// How many threads this process has now, as the system lists them.
inline int ThreadsOfThisProcess()
{
    // A failed snapshot is INVALID_HANDLE_VALUE, as a failed CreateFileW is.
    const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    return count;
}
