#include "framework/ThreadGroup.h"

#include <algorithm>
#include <memory>

ThreadGroup::~ThreadGroup()
{
    LetGo();
    std::vector<HANDLE> running = Running();
    // WaitForMultipleObjects takes at most 64 handles at once.
    for (size_t from = 0; from < running.size(); from += MAXIMUM_WAIT_OBJECTS) {
        const DWORD spent = GetTickCount() - m_letGoAt;
        if (spent >= kThreadsEndWaitMs)
            return;
        const size_t count = std::min<size_t>(running.size() - from, MAXIMUM_WAIT_OBJECTS);
        WaitForMultipleObjects(static_cast<DWORD>(count), running.data() + from, TRUE, kThreadsEndWaitMs - spent);
    }
}

HANDLE ThreadGroup::Start(std::function<void()> body)
{
    // The ended ones are forgotten first, so the group stays as small as
    // what still runs.
    m_threads.erase(std::remove_if(m_threads.begin(), m_threads.end(),
                                   [](const UniqueKernelHandle& thread) {
                                       return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
                                   }),
                    m_threads.end());
    auto* owned = new std::function<void()>(std::move(body));
    UniqueKernelHandle thread(CreateThread(nullptr, 0, &ThreadGroup::Main, owned, 0, nullptr));
    if (!thread) {
        delete owned;
        return nullptr;
    }
    m_threads.push_back(std::move(thread));
    return m_threads.back().get();
}

DWORD WINAPI ThreadGroup::Main(LPVOID body)
{
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
    (*owned)();
    return 0;
}

void ThreadGroup::LetGo()
{
    if (!m_letGo) {
        m_letGo = true;
        m_letGoAt = GetTickCount();
    }
    for (const UniqueKernelHandle& thread : m_threads)
        CancelSynchronousIo(thread.get());
}

std::vector<HANDLE> ThreadGroup::Running() const
{
    std::vector<HANDLE> running;
    for (const UniqueKernelHandle& thread : m_threads) {
        if (WaitForSingleObject(thread.get(), 0) != WAIT_OBJECT_0)
            running.push_back(thread.get());
    }
    return running;
}

bool ThreadGroup::WaitFor(HANDLE thread, DWORD ms) const
{
    const bool known = std::any_of(m_threads.begin(), m_threads.end(),
                                   [&](const UniqueKernelHandle& owned) { return owned.get() == thread; });
    return !known || WaitForSingleObject(thread, ms) == WAIT_OBJECT_0;
}
