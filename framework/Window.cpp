#include "framework/Window.h"

#include <unordered_map>
#include <vector>

namespace {

// The object attached to each subclassed window of this thread, and the
// window procedure it had before. Windows run on the thread that made them,
// so the record needs no lock. It is asked on every message, so it is a
// plain lookup in this process: Wine's SetWindowSubclass keeps its record in
// a window property, and each message then costs a round trip to its server
// (0.2 ms; thousands of tree-view calls took seconds).
struct Attachment {
    CWnd* object = nullptr;
    WNDPROC previous = nullptr;
};
thread_local std::unordered_map<HWND, Attachment> t_attachments;

} // namespace

CWnd::~CWnd()
{
    UnsubclassWindow();
}

const MessageMap* CWnd::GetMessageMap() const
{
    static const MessageMap map{nullptr, {}};
    return &map;
}

bool CWnd::SubclassWindow(HWND window)
{
    if (m_hWnd || !window || t_attachments.count(window))
        return false;
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
    if (!previous)
        return false;
    t_attachments[window] = Attachment{this, previous};
    m_hWnd = window;
    m_subclassed = true;
    OnSubclassed();
    return true;
}

void CWnd::UnsubclassWindow()
{
    if (m_subclassed && IsWindow(m_hWnd)) {
        auto found = t_attachments.find(m_hWnd);
        // Put back the old procedure unless another was set over ours since;
        // then ours stays in the chain and only hands messages on.
        if (found != t_attachments.end()) {
            if (GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)) {
                SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.previous));
                t_attachments.erase(found);
            } else {
                found->second.object = nullptr;
            }
        }
    }
    m_subclassed = false;
    m_hWnd = nullptr;
}

CString CWnd::GetWindowText() const
{
    int length = ::GetWindowTextLengthW(m_hWnd);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    int copied = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    return CString(buffer.data(), copied);
}

bool CWnd::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const MessageMapEntry& entry : map->entries) {
            if (entry.message != message)
                continue;
            if (message == WM_COMMAND && entry.commandId != LOWORD(wParam))
                continue;
            if (message == WM_REFLECTED_NOTIFY && entry.commandId != reinterpret_cast<const NMHDR*>(lParam)->code)
                continue;
            result = entry.invoke(*this, wParam, lParam);
            return true;
        }
    }
    return false;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto found = t_attachments.find(window);
    if (found == t_attachments.end())
        return DefWindowProcW(window, message, wParam, lParam);
    const Attachment attachment = found->second;
    CWnd* object = attachment.object;
    if (message == WM_NCDESTROY) {
        // The window goes before its object: forget it, so the object's
        // destructor touches no dead window.
        // A procedure set over ours since keeps its place: it hands the
        // message on to ours, and cutting it out would lose its handling.
        t_attachments.erase(found);
        if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc))
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(attachment.previous));
        if (object) {
            object->m_subclassed = false;
            object->m_hWnd = nullptr;
        }
        return CallWindowProcW(attachment.previous, window, message, wParam, lParam);
    }
    if (!object)
        return CallWindowProcW(attachment.previous, window, message, wParam, lParam);
    // Handlers may send messages to their own window: each keeps its own.
    Message outer = object->m_current;
    object->m_current = Message{message, wParam, lParam};
    LRESULT result = 0;
    bool handled = object->DispatchToMap(message, wParam, lParam, result);
    object->m_current = outer;
    if (handled)
        return result;
    return CallWindowProcW(attachment.previous, window, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    auto found = t_attachments.find(m_hWnd);
    if (found == t_attachments.end())
        return 0;
    return CallWindowProcW(found->second.previous, m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

bool CWnd::ReflectNotify(WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header)
        return false;
    auto found = t_attachments.find(header->hwndFrom);
    if (found == t_attachments.end() || !found->second.object)
        return false;
    return found->second.object->DispatchToMap(WM_REFLECTED_NOTIFY, wParam, lParam, result);
}
