// The window's own horizontal scroll bar. It belongs to the application:
// every user action becomes WM_HSCROLL and the thumb stays where the
// application last put it (SetScrollPos).
#include <QContextMenuEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "surface_p.h"

namespace {

constexpr int RepeatDelayMs = 300;
constexpr int RepeatIntervalMs = 50;

class TScrollBarWidget : public QScrollBar {
public:
    TScrollBarWidget(TSurface& surface, QWidget* parent) : QScrollBar(Qt::Horizontal, parent), S(surface)
    {
        // The value follows only the application; a drag reports positions.
        setTracking(false);
        setContextMenuPolicy(Qt::PreventContextMenu);
        setFocusPolicy(Qt::NoFocus);
        // A window may be narrowed to nothing, its bar with it.
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        ShowRange();
        Repeat.setSingleShot(false);
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
        connect(this, &QAbstractSlider::sliderPressed, this,
                [this] { TrackPos = std::clamp(sliderPosition(), S.ScrollMin, S.ScrollMax); });
        connect(this, &QAbstractSlider::sliderMoved, this, [this](int pos) { OnThumbMoved(pos); });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] { Send(SB_THUMBPOSITION, TrackPos); });
        connect(&Repeat, &QTimer::timeout, this, [this] { OnRepeat(); });
    }

    // Qt ignores every press on a bar whose range is empty; the application
    // still owns an empty range (a view wider than its samples), so the
    // widget always keeps at least one step.
    void ShowRange()
    {
        const QSignalBlocker block(this);
        setRange(S.ScrollMin, std::max(S.ScrollMax, S.ScrollMin + 1));
    }

    // Shows the application's position, limited to its range.
    void ShowPosition()
    {
        const QSignalBlocker block(this);
        const int pos = std::clamp(S.ScrollPos, S.ScrollMin, S.ScrollMax);
        setValue(pos);
        setSliderPosition(pos);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        MousePos = e->position().toPoint();
        QScrollBar::mousePressEvent(e);
        if (e->button() != Qt::LeftButton)
            return;
        // Qt's own repeat stops once the thumb does not follow the mouse;
        // the repeat runs here instead.
        const SliderAction action = repeatAction();
        if (action != SliderNoAction) {
            setRepeatAction(SliderNoAction);
            RepeatedAction = action;
            RepeatedControl = ControlAt(MousePos);
            Repeat.start(RepeatDelayMs);
        }
        Pressed = action != SliderNoAction || isSliderDown();
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        MousePos = e->position().toPoint();
        QScrollBar::mouseMoveEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QScrollBar::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton)
            return;
        Repeat.stop();
        RepeatedAction = SliderNoAction;
        if (Pressed) {
            Pressed = false;
            Send(SB_ENDSCROLL, 0);
        }
    }

    void wheelEvent(QWheelEvent* e) override { e->accept(); }
    void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }

private:
    void OnAction(int action)
    {
        switch (action) {
        case SliderSingleStepSub: Send(SB_LINELEFT, 0); break;
        case SliderSingleStepAdd: Send(SB_LINERIGHT, 0); break;
        case SliderPageStepSub: Send(SB_PAGELEFT, 0); break;
        case SliderPageStepAdd: Send(SB_PAGERIGHT, 0); break;
        case SliderToMinimum: Send(SB_LEFT, 0); break;
        case SliderToMaximum: Send(SB_RIGHT, 0); break;
        default: break;
        }
        // Qt has already moved the slider for the action: put it back.
        ShowPosition();
    }

    void OnThumbMoved(int pos)
    {
        // The widget's extra step is no position of the application's.
        pos = std::clamp(pos, S.ScrollMin, S.ScrollMax);
        TrackPos = pos;
        Send(SB_THUMBTRACK, pos);
        ShowPosition();
    }

    void OnRepeat()
    {
        Repeat.setInterval(RepeatIntervalMs);
        // A page repeat pauses once the thumb has reached the mouse, and an
        // arrow repeat while the mouse is off the arrow.
        if (RepeatedAction != SliderNoAction && ControlAt(MousePos) == RepeatedControl)
            triggerAction(RepeatedAction);
    }

    QStyle::SubControl ControlAt(const QPoint& pos) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, pos, this);
    }

    void Send(UINT code, int pos)
    {
        S.Owner.SendMessage(WM_HSCROLL, MAKEWPARAM(static_cast<int>(code), pos),
                            reinterpret_cast<LPARAM>(static_cast<QWidget*>(this)));
    }

    TSurface& S;
    QTimer Repeat;
    SliderAction RepeatedAction = SliderNoAction;
    QStyle::SubControl RepeatedControl = QStyle::SC_None;
    QPoint MousePos;
    int TrackPos = 0;
    bool Pressed = false;
};

TScrollBarWidget* BarOf(const TSurface* surface)
{
    return surface ? static_cast<TScrollBarWidget*>(surface->Bar) : nullptr;
}

}  // namespace

QScrollBar* MakeScrollBar(TSurface& surface, QWidget* parent)
{
    auto* bar = new TScrollBarWidget(surface, parent);
    bar->hide();
    return bar;
}

void TWindow::ShowScrollBar(int bar, bool show)
{
    if (bar != SB_HORZ || !SurfacePtr)
        return;
    SurfacePtr->Bar->setVisible(show);
    // The client area changes at once, WM_SIZE included.
    if (QLayout* layout = SurfacePtr->Outer ? SurfacePtr->Outer->layout() : nullptr)
        layout->activate();
}

void TWindow::SetScrollRange(int bar, int minPos, int maxPos, bool)
{
    TScrollBarWidget* widget = BarOf(SurfacePtr.get());
    if (bar != SB_HORZ || !widget)
        return;
    SurfacePtr->ScrollMin = minPos;
    SurfacePtr->ScrollMax = std::max(minPos, maxPos);
    widget->ShowRange();
    widget->ShowPosition();
}

int TWindow::SetScrollPos(int bar, int pos, bool)
{
    TScrollBarWidget* widget = BarOf(SurfacePtr.get());
    if (bar != SB_HORZ || !widget)
        return 0;
    const int previous = SurfacePtr->ScrollPos;
    SurfacePtr->ScrollPos = pos;
    widget->ShowPosition();
    return previous;
}

int TWindow::GetScrollPos(int bar) const
{
    return bar == SB_HORZ && SurfacePtr ? SurfacePtr->ScrollPos : 0;
}
