/*
 * Runs modal dialogs by routing a dialog window's messages to a C++ object. DoModal passes the
 * object's address to DialogProc, which stores it in the window at WM_INITDIALOG and hands later
 * messages to HandleMessage. There the message map comes first, then OnOK and OnCancel, then the
 * application's commands. UpdateData runs one DoDataExchange for both directions: the base
 * OnInitDialog loads with it, the base OnOK saves.
 */
#include "framework/Dialog.h"

#include "framework/WinApp.h"

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    // The exchange runs again when OnOK saves, and by then the control is already attached.
    if (control.GetSafeHwnd())
        return;
    control.SubclassWindow(GetDlgItem(exchange->dialog->GetSafeHwnd(), id));
}

INT_PTR CDialog::DoModal()
{
    // Without a parent the application's main window, if any, owns the
    // dialog and is disabled while it is shown.
    HWND owner = m_parent ? m_parent->GetSafeHwnd() : nullptr;
    if (!owner) {
        CWinApp* app = AfxGetApp();
        // A dialog that is itself the main window cannot be its own owner.
        if (app && app->m_pMainWnd && app->m_pMainWnd != this)
            owner = app->m_pMainWnd->GetSafeHwnd();
    }
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner, &CDialog::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(false);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange exchange{this, saveAndValidate};
    DoDataExchange(&exchange);
    return true;
}

void CDialog::OnOK()
{
    UpdateData(true);
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Centred in the primary monitor's work area when it has no owner; over its
// owner, kept inside the work area of the owner's monitor, when it has one.
void CDialog::CenterWindow() const
{
    RECT dialog;
    ::GetWindowRect(m_hWnd, &dialog);
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    RECT area;
    RECT over;
    if (owner) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
        area = monitor.rcWork;
        ::GetWindowRect(owner, &over);
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        over = area;
    }
    const LONG width = dialog.right - dialog.left;
    const LONG height = dialog.bottom - dialog.top;
    // An owner spanning 100 to 900 and a dialog 300 wide give x = (100 + 900 - 300) / 2 = 350.
    LONG x = (over.left + over.right - width) / 2;
    LONG y = (over.top + over.bottom - height) / 2;
    if (x + width > area.right)
        x = area.right - width;
    if (y + height > area.bottom)
        y = area.bottom - height;
    // The left and top edges are checked last, so a dialog larger than the work area runs over at
    // the right and bottom and keeps its caption in reach.
    if (x < area.left)
        x = area.left;
    if (y < area.top)
        y = area.top;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_hWnd = window;
        RECT before;
        ::GetWindowRect(window, &before);
        BOOL focusDefault = dialog->OnInitDialog();
        RECT after;
        ::GetWindowRect(window, &after);
        HWND owner = GetWindow(window, GW_OWNER);
        // A dialog that OnInitDialog moved, resized or showed keeps its place; so does one whose
        // owner is still enabled.
        if (EqualRect(&before, &after) && !IsWindowVisible(window) && (!owner || !IsWindowEnabled(owner)))
            dialog->CenterWindow();
        return focusDefault;
    }
    auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG, while DWLP_USER is still
    // zero.
    if (!dialog)
        return FALSE;
    if (message == WM_NCDESTROY) {
        dialog->m_hWnd = nullptr;
        return FALSE;
    }
    return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Cleared for each message, so that a handler's Default() does not carry over to the next one.
    m_callDefault = false;
    LRESULT result = 0;
    if (message == WM_NOTIFY && ReflectNotify(wParam, lParam, result)) {
        // A dialog procedure's return value says only whether the message was handled; the
        // handler's result travels in DWLP_MSGRESULT.
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    if (DispatchToMap(message, wParam, lParam, result)) {
        if (m_callDefault)
            return FALSE;
        // These messages return their value from the dialog procedure itself.
        if (message == WM_QUERYDRAGICON)
            return static_cast<INT_PTR>(result);
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL: // the Cancel button, Esc and the Close command
            OnCancel();
            return TRUE;
        default:
            break;
        }
    }
    // A zero lParam marks a menu or accelerator command; a control's notification carries its
    // window handle there.
    if (message == WM_COMMAND && lParam == 0) {
        CWinApp* app = AfxGetApp();
        if (app && app->OnCommand(LOWORD(wParam)))
            return TRUE;
    }
    return FALSE;
}
