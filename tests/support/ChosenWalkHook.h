#pragma once

#include "size/walk/FolderWalk.h"

#include <atomic>
#include <string>

// A walk hook given to an engine when it is made, whose target a test
// chooses later (a gate, a delay), before the walk it is meant for starts.
// The chosen hook must outlive every walk that may call it.
class ChosenWalkHook {
public:
    WalkHook Hook() { return WalkHook{&ChosenWalkHook::Call, this}; }
    void Choose(const WalkHook& hook) { m_chosen = &hook; }

private:
    static void Call(const std::wstring& folder, void* context)
    {
        if (const WalkHook* chosen = static_cast<ChosenWalkHook*>(context)->m_chosen.load())
            chosen->call(folder, chosen->context);
    }

    std::atomic<const WalkHook*> m_chosen{nullptr};
};
