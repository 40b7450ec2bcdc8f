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

    WalkGate() = default;
    ~WalkGate() { Release(); }
    WalkGate(const WalkGate&) = delete;
    WalkGate& operator=(const WalkGate&) = delete;

    void Hold(const std::wstring& root) { m_state->roots.push_back(root); }
    WalkHook Hook() { return WalkHook{&WalkGate::Call, m_state}; }
    int Held() const { return m_state->held.load(); }
    void Release() { SetEvent(m_state->release.get()); }

    // Waits until count calls are held.
    bool WaitUntilHeld(int count) const
    {
        for (DWORD start = GetTickCount(); GetTickCount() - start < kGateTimeoutMs; Sleep(1)) {
            if (m_state->held.load() >= count)
                return true;
        }
        return false;
    }

private:
    // A held call wakes when the gate goes, and may be called once more by
    // a walk let go of that runs on past the test: what it reads is never
    // freed, so that it never writes into memory the test has reused. The
    // roots are set before the first walk.
    struct State {
        UniqueKernelHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        std::vector<std::wstring> roots;
        std::atomic<int> held{0};
    };

    static void Call(const std::wstring& folder, void* context)
    {
        auto* state = static_cast<State*>(context);
        for (const std::wstring& root : state->roots) {
            if (folder.starts_with(root)) {
                ++state->held;
                WaitForSingleObject(state->release.get(), INFINITE);
                --state->held;
                return;
            }
        }
    }

    State* const m_state = new State;
};
