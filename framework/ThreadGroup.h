#pragma once

#include "framework/UniqueHandle.h"

#include <windows.h>

#include <functional>
#include <vector>

// How long an owner's end waits for the threads it has let go. A thread
// stops within milliseconds of its owner's stop unless a call holds it (a
// drive or a share that does not answer), and then no wait would do; the
// process must end well within a second of an idle close.
constexpr DWORD kThreadsEndWaitMs = 500;

// The background threads of one owner (the listing threads, the size
// engine's workers): each started with what it needs, which the thread owns
// until it returns; let go together, their blocked calls asked to end where
// the system can; and at the owner's end waited for once, for at most
// kThreadsEndWaitMs from the first LetGo. A thread still held then is left
// to the process's end, with what it holds. Used on the owner's thread.
class ThreadGroup {
public:
    ThreadGroup() = default;
    ~ThreadGroup();
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;

    // Runs body on a thread of its own; its handle, or null when none could
    // start (body is then dropped unrun).
    HANDLE Start(std::function<void()> body);
    // The owner has raised its own stop: each thread's blocked call is
    // asked to end; the bound of the end's wait runs from the first call.
    void LetGo();
    // Threads that have not ended.
    std::vector<HANDLE> Running() const;
    // Whether the thread Start returned has ended, waiting up to ms for it;
    // a forgotten one has.
    bool WaitFor(HANDLE thread, DWORD ms) const;
    bool Empty() const { return m_threads.empty(); }

private:
    static DWORD WINAPI Main(LPVOID body);

    std::vector<UniqueKernelHandle> m_threads;
    DWORD m_letGoAt = 0;
    bool m_letGo = false;
};
