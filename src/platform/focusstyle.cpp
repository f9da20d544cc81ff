// The keyboard focus as the original platform showed it, over whatever
// style Qt picked: a dotted rectangle inside the focused control (a push
// button, a radio button, a list's current line) and a heavier border on
// the default push button. Fusion alone draws both as the same blue
// outline, and its focus rectangle only after a key moved the focus.
#include "focusstyle_p.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

// Between the edge of a push button and its focus rectangle, in units:
// clear of the default button's border.
constexpr int ButtonFocusInset = 4;

// One dot every other unit along each side, in whole units, so that it
// stays a dotted line at any scale (Qt draws a dashed pen of one unit as a
// solid line on a scaled screen).
void DrawDottedRect(QPainter& p, const QRect& r, const QColor& colour)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    for (int x = r.left(); x <= r.right(); x += 2) {
        p.fillRect(QRect(x, r.top(), 1, 1), colour);
        p.fillRect(QRect(x, r.bottom(), 1, 1), colour);
    }
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        p.fillRect(QRect(r.left(), y, 1, 1), colour);
        p.fillRect(QRect(r.right(), y, 1, 1), colour);
    }
}

// Dark dots on a light ground, light ones on a selected line.
QColor DotsOn(const QStyleOption& opt)
{
    const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(&opt);
    if (focus && focus->backgroundColor.isValid() && qGray(focus->backgroundColor.rgb()) < 128)
        return opt.palette.color(QPalette::HighlightedText);
    return opt.palette.color(QPalette::WindowText);
}

class TFocusStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* opt, QPainter* p,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_FrameFocusRect:
            DrawDottedRect(*p, opt->rect, DotsOn(*opt));
            return;
        case PE_PanelButtonCommand:
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(opt)) {
                QStyleOptionButton plain = *button;
                plain.state &= ~State_HasFocus;  // focus is the dotted rectangle, not the border
                QProxyStyle::drawPrimitive(element, &plain, p, widget);
                if ((button->features & QStyleOptionButton::DefaultButton) && (button->state & State_Enabled))
                    DrawDefaultBorder(*p, *button);
                return;
            }
            break;
        default:
            break;
        }
        QProxyStyle::drawPrimitive(element, opt, p, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p,
                     const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(opt);
        if (element != CE_PushButton || !button) {
            QProxyStyle::drawControl(element, opt, p, widget);
            return;
        }
        QStyleOptionButton plain = *button;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &plain, p, widget);
        if (button->state & State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(*button);
            focus.rect = button->rect.adjusted(ButtonFocusInset, ButtonFocusInset, -ButtonFocusInset, -ButtonFocusInset);
            drawPrimitive(PE_FrameFocusRect, &focus, p, widget);
        }
    }

private:
    // Two units of the text colour along the button's edge.
    static void DrawDefaultBorder(QPainter& p, const QStyleOptionButton& button)
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(button.palette.color(QPalette::ButtonText), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(button.rect).adjusted(1, 1, -1, -1), 2, 2);
        p.restore();
    }
};

}  // namespace

void InstallFocusStyle()
{
    QApplication::setStyle(new TFocusStyle(QApplication::style()->name()));
}
