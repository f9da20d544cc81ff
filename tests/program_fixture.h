// A main frame with the real view as its client, as the program builds it,
// on the offscreen platform; the editing state reset before each test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstring>
#include <memory>
#include <vector>

#include "eprom/mapping.h"
#include "state/translate.h"
#include "state/state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "view/view.h"

inline void ResetEditingState()
{
    std::memset(valeur, 0, sizeof valeur);
    std::memset(buffer, 0, sizeof buffer);
    page_active = 0;
    signal_type = 0;
    xfirst = 0;
    xorg = 0;
    curx = 0;
    cury = 0;
    IsDirty = 0;
    IsNewFile = 0;
}

// The real view, with its repaints recorded.
class RecordingView : public TMyWindow {
public:
    RecordingView() : TMyWindow(nullptr) {}
    void Paint(TDC& dc, bool erase, TRect& rect) override
    {
        Paints.push_back(rect);
        TMyWindow::Paint(dc, erase, rect);
    }
    std::vector<TRect> Paints;
};

class ProgramTest : public ::testing::Test {
protected:
    static constexpr const char* Caption = "Générateur de fonction synthetisée";

    void SetUp() override
    {
        ResetEditingState();
        view = new RecordingView;
        frame = std::make_unique<TFrameWindow>(nullptr, Caption, view, false, nullptr);
        frame->AssignMenu(1);
        frame->Create();
        OuterWidgetOf(*frame)->show();
        SetClientSize(645, 300);
        BeepLog().clear();
    }

    void TearDown() override
    {
        frame.reset();
        ProcessEvents();
    }

    // Resizes the frame until the view's client area has this size.
    void SetClientSize(int width, int height)
    {
        QWidget* top = OuterWidgetOf(*frame)->window();
        for (int tries = 0; tries < 5; ++tries) {
            const TRect client = view->GetClientRect();
            if (client.Width() == width && client.Height() == height)
                break;
            top->resize(top->width() + width - client.Width(), top->height() + height - client.Height());
            ProcessEvents();
        }
        ASSERT_EQ(view->GetClientRect(), TRect(0, 0, width, height));
        UpdateWindow(*view);
    }

    // The view as shown after any pending repaint.
    QImage Shot()
    {
        UpdateWindow(*view);
        return WindowImage(*view);
    }

    int Base() const { return view->GetClientRect().Height() - 10; }

    std::unique_ptr<TFrameWindow> frame;
    RecordingView* view = nullptr;
};
