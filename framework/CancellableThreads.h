#pragma once

#include "framework/UniqueHandle.h"

#include <windows.h>

#include <mutex>
#include <vector>

// The threads that work for one job, so that whoever drops the job can ask
// the calls they are blocked in (a listing of a share that stopped
// answering) to end. Asking never waits: where the system cannot cancel a
// call, the thread stays in it, and nothing may rely on it ending.
class CancellableThreads {
public:
    CancellableThreads() = default;
    CancellableThreads(const CancellableThreads&) = delete;
    CancellableThreads& operator=(const CancellableThreads&) = delete;

    // The calling thread belongs to the job while one lives.
    class Membership {
    public:
        explicit Membership(CancellableThreads& threads);
        ~Membership();
        Membership(const Membership&) = delete;
        Membership& operator=(const Membership&) = delete;

    private:
        CancellableThreads& m_threads;
        DWORD m_id;
    };

    // CancelSynchronousIo on every member now.
    void CancelBlockedCalls();

private:
    struct Member {
        DWORD id = 0;
        UniqueKernelHandle thread;
    };
    std::mutex m_mutex;
    std::vector<Member> m_members;
};
