#pragma once

#include "framework/Window.h"

class CDialog;

// The direction of a data exchange: loading binds controls, saving reads them.
struct CDataExchange {
    CDialog* dialog;
    bool saveAndValidate;
};

// Attaches control to the dialog's child window with this id, so that its own
// message map sees that window's messages; nothing when it has a window already.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

// A modal dialog over a dialog template of this module.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_templateId(templateId), m_parent(parent) {}

    // Creates the dialog and its controls, runs it until it ends, destroys
    // its window and returns the end code (-1 when it could not be created).
    INT_PTR DoModal();
    // A menu that this thread tracks is ended first: a close request can
    // arrive while its loop runs, and the loop would hold the thread (and
    // the process) after the window has gone.
    void EndDialog(INT_PTR result) const
    {
        EndMenu();
        ::EndDialog(m_hWnd, result);
    }

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* exchange);
    virtual void OnOK();
    virtual void OnCancel();
    bool UpdateData(bool saveAndValidate);
    // From a handler: let the dialog manager's own handling run as well.
    void Default() { m_callDefault = true; }
    void CenterWindow() const;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_templateId;
    CWnd* m_parent;
    bool m_callDefault = false;
};
