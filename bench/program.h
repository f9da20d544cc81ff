// The main frame with the real view as its client, as the program builds
// it, on the offscreen platform, and a way to wait until Qt has shown what
// the view drew.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "view/view.h"

class QObject;
class QWidget;

// Counts the paint events of one widget, to wait until Qt has shown what
// was drawn.
class TShownWatch {
public:
    explicit TShownWatch(QWidget* widget);
    ~TShownWatch();
    TShownWatch(const TShownWatch&) = delete;
    TShownWatch& operator=(const TShownWatch&) = delete;

    // Runs events until the widget has been painted on screen and a further
    // round paints nothing; false if that takes too many rounds.
    bool UntilShown();

private:
    QWidget* Widget;
    std::unique_ptr<QObject> Counter;
    int Paints = 0;
};

class TProgramWindow {
public:
    // clientWidth 0 keeps the frame's default size.
    explicit TProgramWindow(int clientWidth = 0);
    ~TProgramWindow();

    TMyWindow& View() { return *ViewPtr; }
    QWidget* Client() const;
    // Runs events until the client area has been shown (TShownWatch).
    bool UntilShown() { return Watch->UntilShown(); }

private:
    TMyWindow* ViewPtr;  // owned by the frame
    std::unique_ptr<TFrameWindow> Frame;
    std::unique_ptr<TShownWatch> Watch;
};

// A full page of a sine, so that the bars have various heights.
void LoadSineWave();
