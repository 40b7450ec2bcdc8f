#pragma once

#include "framework/CString.h"
#include "size/engine/SizeEngine.h"

#include <vector>

// Where the status line's text goes: the window's static control, or a
// test's record of what was shown.
class StatusSink {
public:
    virtual void ShowStatus(const CString& text) = 0;

protected:
    ~StatusSink() = default;
};

// The selection's hand-off to the size engine, without a window: the
// topmost ticked paths, the engine that measures them, and the status line
// that follows its total. The control hands it each new selection; the
// engine's finished notice and the status timer ask it to refresh the line,
// which it writes only when its text changes.
class SelectionSession {
public:
    // The engine's options: the defaults, unless a test chooses.
    explicit SelectionSession(const SizeEngineOptions& options = {}) : m_engine(options) {}
    SelectionSession(const SelectionSession&) = delete;
    SelectionSession& operator=(const SelectionSession&) = delete;

    void SetSink(StatusSink* sink) { m_sink = sink; }
    CSizeEngine& Engine() { return m_engine; }
    const CSizeEngine& Engine() const { return m_engine; }
    // The topmost ticked paths, as the engine holds them.
    const std::vector<CString>& SelectedPaths() const { return m_engine.Folders(); }

    // The selection as it is now: measured from here on (the running walk
    // dropped), and the line refreshed; with holdBack false the line says
    // "counting…" at once (a change on the disk is never shown as final
    // while it is measured).
    void HandOff(std::vector<CString> paths, bool holdBack = true);
    // The same, only when the paths differ from those handed off (a listing
    // that took ticked folders away); the line is refreshed either way.
    void HandOffIfChanged(std::vector<CString> paths);
    // The size half of F5: every cached size forgotten, so the new run
    // counts from 0.
    void ForgetSizes() { m_engine.ForgetSizes(); }
    // Changes on the disk told and not yet measured: until they are, the
    // figure is not final and the line says so.
    void SetChangesWaiting(bool waiting) { m_changesWaiting = waiting; }

    // "N selected folder(s)   X.XX GB", with "counting…" after it whenever
    // the figure is not final. Right after a hand-off a run still counting
    // is not shown for up to kStatusHoldBackMs, so that a walk that ends at
    // once shows its final line without the word flashing before it.
    void UpdateStatus();
    // The line as it would read now, held back or not: the word "counting…"
    // after it whenever the figure is not final.
    CString StatusText() const;
    // How long the line still holds back a run that counts (0 when it shows
    // the run as it is): the owner refreshes it then.
    DWORD HoldBackLeftMs() const;

private:
    CString StatusText(bool counting) const;

    CSizeEngine m_engine;
    CString m_lastStatus;
    StatusSink* m_sink = nullptr;
    DWORD m_handedOffAt = 0;
    bool m_changesWaiting = false;
};

// How often the status line follows the running total.
constexpr UINT kStatusTimerPeriodMs = 800;

// How long after a hand-off the line may wait for the run's final figure.
constexpr DWORD kStatusHoldBackMs = 150;
