// The main frame with the real view as its client, as the program builds
// it, on the offscreen platform, and a way to wait until Qt has shown what
// the view drew.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "view/view.h"

class QObject;
class QWidget;

class TProgramWindow {
public:
    // clientWidth 0 keeps the frame's default size.
    explicit TProgramWindow(int clientWidth = 0);
    ~TProgramWindow();

    TMyWindow& View() { return *ViewPtr; }
    QWidget* Client() const;
    // Runs events until the client area has been painted on screen and a
    // further round paints nothing; false if that takes too many rounds.
    bool UntilShown();

private:
    TMyWindow* ViewPtr;  // owned by the frame
    std::unique_ptr<TFrameWindow> Frame;
    std::unique_ptr<QObject> PaintCounter;
    int Paints = 0;
};

// A full page of a sine, so that the bars have various heights.
void LoadSineWave();
