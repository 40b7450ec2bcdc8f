#pragma once

#include "framework/UniqueHandle.h"

#include <windows.h>

#include <string>

// Runs this program again with these arguments and returns what it printed:
// a measure taken in a process of its own (a peak working set) inherits
// nothing of this one's.
inline std::string RunSelf(const std::wstring& arguments)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readPipe = nullptr, writePipe = nullptr;
    if (!CreatePipe(&readPipe, &writePipe, &inherit, 0))
        return {};
    const UniqueKernelHandle readEnd(readPipe);
    UniqueKernelHandle writeEnd(writePipe);
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    writeEnd.reset();
    std::string output;
    char buffer[256];
    DWORD read = 0;
    while (started && ReadFile(readEnd.get(), buffer, sizeof buffer, &read, nullptr) && read)
        output.append(buffer, read);
    if (!started)
        return {};
    const UniqueKernelHandle child(process.hProcess), childThread(process.hThread);
    WaitForSingleObject(child.get(), INFINITE);
    return output;
}
