// Test support: the layer's state that tests observe, and helpers to drive
// modal widgets. Built into zandrel_platform_testing, which only tests link;
// may include Qt.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_p.h"

class QApplication;
class QWidget;

// The QApplication of a test run, set up as the program's main sets it up
// (translation, module), on whatever platform QT_QPA_PLATFORM names, with
// the beeps recorded in BeepLog.
std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv);

// The handle of the window's own widget: null before Create and once a
// dialog has closed.
HWND HandleOf(const TWindow& window);
// The window behind a handle that HandleOf gave, while its widget lives;
// null for any other handle.
TWindow* WindowOf(HWND handle);
// The original API's forms that only tests use: invalidate by handle (a
// control's widget is simply updated), and run a pending Paint now.
void InvalidateRect(HWND handle, const TRect* rect, bool erase);
void UpdateWindow(TWindow& window);
// The caption as its top-level widget shows it; empty for a child window.
std::string CaptionOf(const TWindow& window);

// A copy of the window's backing image (its client area as shown).
QImage WindowImage(const TWindow& window);

// The range the program last set on the window's scroll bar.
std::pair<int, int> ScrollRangeOf(const TWindow& window);

// Every MessageBeep since the start, in order.
std::vector<UINT>& BeepLog();

// Lets queued events (posted paints, timers) run for up to `ms` milliseconds.
void ProcessEvents(int ms = 0);

// Arms a poll that calls `answer` with the next modal widget that opens
// (a message box, a dialog, a file dialog), once it is the active window,
// as a user answers it. `answer` must close it.
// If no modal opens within `timeoutMs`, the poll gives up. Deleting the
// returned poll disarms it.
QPointer<QObject> OnNextModal(std::function<void(QWidget* modal)> answer, int timeoutMs = 10000);

// Clicks the push button of `modal` whose text, without "&", is `text`.
// Returns false when there is none.
bool ClickButton(QWidget* modal, const QString& text);
