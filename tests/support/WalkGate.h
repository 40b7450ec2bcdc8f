#pragma once

#include "framework/UniqueHandle.h"
#include "size/walk/FolderWalk.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

// Holds every walk that lists a folder below one of the held roots, as a
// share that stopped answering holds a listing: the call ignores the cancel
// and returns only when released.
class WalkGate {
public:
    static constexpr DWORD kGateTimeoutMs = 60000;

    WalkGate() : m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WalkGate() { Release(); }

    void Hold(const std::wstring& root) { m_roots.push_back(root); }
    WalkHook Hook() { return WalkHook{&WalkGate::Call, this}; }
    int Held() const { return m_held.load(); }
    void Release() { SetEvent(m_release.get()); }

    // Waits until count calls are held.
    bool WaitUntilHeld(int count) const
    {
        for (DWORD start = GetTickCount(); GetTickCount() - start < kGateTimeoutMs; Sleep(1)) {
            if (m_held.load() >= count)
                return true;
        }
        return false;
    }

private:
    static void Call(const std::wstring& folder, void* context)
    {
        auto* gate = static_cast<WalkGate*>(context);
        for (const std::wstring& root : gate->m_roots) {
            if (folder.starts_with(root)) {
                ++gate->m_held;
                WaitForSingleObject(gate->m_release.get(), INFINITE);
                --gate->m_held;
                return;
            }
        }
    }

    UniqueKernelHandle m_release;
    std::vector<std::wstring> m_roots;
    std::atomic<int> m_held{0};
};

