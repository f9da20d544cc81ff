// TWindow::MessageBox: the box types the program uses (MB_OK, MB_OKCANCEL,
// MB_YESNOCANCEL; no icon, the question or the exclamation mark) on a modal
// QMessageBox.
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QWindow>

#include "window_p.h"

namespace {

using Button = QMessageBox::StandardButton;

// The buttons of a box type's low nibble, in the original's order; the
// first is the default.
QList<Button> ButtonsOf(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_YESNOCANCEL: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    default: return {QMessageBox::Ok};
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    default: return QMessageBox::NoIcon;
    }
}

int ResultOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

// A window manager draws the caption in the title bar beside its buttons
// and cuts it short where the box is narrower than that. Width enough for
// the caption in a bold face and four title-bar controls (icon, minimise,
// maximise, close), each about as wide as the bar is high: the top frame
// extent of the window the box comes over, which the window manager
// decorated alike. Without a window manager there is no title bar.
int CaptionWidth(const QString& caption, QWidget* over)
{
    QWindow* window = over ? over->windowHandle() : nullptr;
    const int titleBar = window ? window->frameMargins().top() : 0;
    if (titleBar <= 0)
        return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + 5 * titleBar;
}

void KeepWidth(QMessageBox& box, int width)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || width <= 0)
        return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

int TWindow::MessageBox(const char* text, const char* caption, UINT type)
{
    QWidget* owner = OuterWidgetOf(*this) ? OuterWidgetOf(*this)->window() : nullptr;
    QMessageBox box(owner);
    box.setWindowTitle(caption ? QString::fromUtf8(caption) : QApplication::applicationDisplayName());
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromUtf8(text ? text : ""));
    box.setIcon(IconOf(type));

    const QList<Button> buttons = ButtonsOf(type);
    for (Button b : buttons)
        box.addButton(b);
    box.setDefaultButton(buttons.first());
    // Escape and the title bar's close mean Cancel where there is one, and
    // OK in a box that has only OK.
    box.setEscapeButton(buttons.contains(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok);

    KeepWidth(box, CaptionWidth(box.windowTitle(), owner ? owner : QApplication::activeWindow()));

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? ResultOf(box.standardButton(clicked)) : IDCANCEL;
}
