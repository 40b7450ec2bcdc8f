#include "framework/CancellableThreads.h"

#include <algorithm>

CancellableThreads::Membership::Membership(CancellableThreads& threads)
    : m_threads(threads), m_id(GetCurrentThreadId())
{
    HANDLE self = nullptr;
    // The pseudo handle means "the calling thread" to whoever uses it: a real
    // one is needed for another thread to cancel this one's calls.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, THREAD_TERMINATE, FALSE,
                    0);
    std::lock_guard<std::mutex> lock(m_threads.m_mutex);
    m_threads.m_members.push_back(Member{m_id, UniqueKernelHandle(self)});
}

CancellableThreads::Membership::~Membership()
{
    std::lock_guard<std::mutex> lock(m_threads.m_mutex);
    auto& members = m_threads.m_members;
    members.erase(std::remove_if(members.begin(), members.end(), [&](const Member& member) { return member.id == m_id; }),
                  members.end());
}

void CancellableThreads::CancelBlockedCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Member& member : m_members) {
        if (member.thread)
            CancelSynchronousIo(member.thread.get());
    }
}
