// Driving real widgets in the layer's dialog tests: keys, clicks, and a
// modal that is always closed, even when an assertion inside its answer fails.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <functional>

#include "platform/testing.h"

// What a modal closed by the guard returns; no layer code returns it.
constexpr int ForcedClose = -99;

// Arms `answer` for the next modal, then runs `open`, which shows it.
template <class Open> auto WithModal(std::function<void(QWidget*)> answer, Open open)
{
    OnNextModal([answer](QWidget* modal) {
        QPointer<QWidget> guard(modal);
        answer(modal);
        if (guard && guard->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->done(ForcedClose);
            else
                guard->close();
        }
    });
    return open();
}

inline void SendKey(QWidget* target, int key, const QString& text = QString(),
                    Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

// One key per character, so that any text can be typed.
inline void TypeText(QWidget* target, const QString& text)
{
    for (QChar ch : text) {
        const char16_t u = ch.toUpper().unicode();
        const int key = (u >= 0x20 && u < 0x7F) ? int(u) : int(Qt::Key_unknown);
        SendKey(target, key, QString(ch));
    }
}

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void Click(QWidget* target, QPoint pos)
{
    SendMouse(target, QEvent::MouseButtonPress, pos);
    SendMouse(target, QEvent::MouseButtonRelease, pos);
}

inline void DoubleClick(QWidget* target, QPoint pos)
{
    Click(target, pos);
    SendMouse(target, QEvent::MouseButtonDblClick, pos);
    SendMouse(target, QEvent::MouseButtonRelease, pos);
}
