// The standard control messages on the widgets of a dialog.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cstring>

#include "dlgcontrols_p.h"
#include "text_p.h"
#include "window_p.h"

namespace {

QString FromUtf8(LPARAM text)
{
    return QString::fromUtf8(text ? reinterpret_cast<const char*>(text) : "");
}

// Copies into a caller's buffer of `size` bytes, never past it and never
// leaving half a UTF-8 character; returns the length copied.
LRESULT CopyOut(const QByteArray& utf8, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    const size_t n = WholeCharacters(utf8.constData(), std::min(static_cast<size_t>(utf8.size()), size - 1));
    std::memcpy(buffer, utf8.constData(), n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// An index as the original took it: -1 (in any width) means none.
int IndexOf(WPARAM w)
{
    const auto i = static_cast<intptr_t>(w);
    return (i < 0 || i > INT32_MAX) ? -1 : static_cast<int>(i);
}

// ---- list box ----

// The original's sorted list boxes order their lines without regard to case.
int SortedPlace(const QListWidget& list, const QString& text)
{
    int lo = 0, hi = list.count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (QString::compare(list.item(mid)->text(), text, Qt::CaseInsensitive) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The first line after `start` (wrapping round; -1: from the top) that
// begins with `prefix`, whatever the case.
LRESULT FindPrefix(const QListWidget& list, WPARAM start, const QString& prefix)
{
    const int count = list.count();
    int from = IndexOf(start);
    if (from >= count)
        from = -1;
    for (int k = 0; k < count; ++k) {
        const int i = (from + 1 + k) % count;
        if (list.item(i)->text().startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return LB_ERR;
}

void Select(QListWidget& list, int index)
{
    list.setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    list.scrollToItem(list.item(index));
}

LRESULT ListMessage(QListWidget& list, UINT msg, WPARAM w, LPARAM l)
{
    const int index = IndexOf(w);
    const bool valid = index >= 0 && index < list.count();
    switch (msg) {
    case LB_ADDSTRING: {
        const QString text = FromUtf8(l);
        const int at = list.property(dlgctl::SortedProperty).toBool() ? SortedPlace(list, text) : list.count();
        list.insertItem(at, text);
        return at;
    }
    case LB_DELETESTRING: {
        if (!valid)
            return LB_ERR;
        // Qt would move the selection to a neighbour of a deleted selected
        // line; the original leaves none.
        const LRESULT selected = ListMessage(list, LB_GETCURSEL, 0, 0);
        delete list.takeItem(index);
        if (selected == index)
            list.clearSelection();
        else if (selected != LB_ERR)
            Select(list, static_cast<int>(selected > index ? selected - 1 : selected));
        return list.count();
    }
    case LB_SELECTSTRING: {
        const LRESULT found = FindPrefix(list, w, FromUtf8(l));
        if (found != LB_ERR)
            Select(list, static_cast<int>(found));
        return found;
    }
    case LB_GETCURSEL: {
        const QList<QListWidgetItem*> selected = list.selectedItems();
        return selected.isEmpty() ? LB_ERR : list.row(selected.first());
    }
    case LB_GETTEXT: {
        if (!valid || !l)
            return LB_ERR;
        // The caller's buffer holds the longest line, as on the original.
        const QByteArray utf8 = list.item(index)->text().toUtf8();
        std::memcpy(reinterpret_cast<char*>(l), utf8.constData(), static_cast<size_t>(utf8.size()) + 1);
        return utf8.size();
    }
    }
    return 0;
}

// ---- edit field ----

LRESULT EditMessage(QLineEdit& edit, UINT msg, LPARAM l)
{
    switch (msg) {
    case EM_REPLACESEL:
        edit.insert(FromUtf8(l));  // replaces the selection; the caret ends after it
        return 0;
    case WM_SETTEXT:
        edit.setText(FromUtf8(l));
        edit.setCursorPosition(0);  // the original puts the caret at the start
        return 1;
    }
    return 0;
}

// ---- buttons ----

LRESULT ButtonMessage(QAbstractButton& button, UINT msg, WPARAM w)
{
    switch (msg) {
    case BM_GETCHECK:
        return button.isChecked() ? BF_CHECKED : BF_UNCHECKED;
    case BM_SETCHECK: {
        // Changes only this button, as on the original, even in a group.
        QButtonGroup* group = button.group();
        const bool exclusive = group && group->exclusive();
        if (exclusive)
            group->setExclusive(false);
        button.setChecked(w != BF_UNCHECKED);
        if (exclusive)
            group->setExclusive(true);
        return 0;
    }
    }
    return 0;
}

// ---- any control: its window text ----

QString TextOf(QWidget& w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(&w))
        return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(&w))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(&w))
        return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(&w))
        return box->title();
    return w.windowTitle();
}

LRESULT TextMessage(QWidget& w, UINT msg, WPARAM wParam, LPARAM l)
{
    switch (msg) {
    case WM_SETTEXT: {
        const QString text = FromUtf8(l);
        if (auto* button = qobject_cast<QAbstractButton*>(&w))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(&w))
            label->setText(text);
        else if (auto* box = qobject_cast<QGroupBox*>(&w))
            box->setTitle(text);
        else
            w.setWindowTitle(text);
        return 1;
    }
    case WM_GETTEXT:
        return CopyOut(TextOf(w).toUtf8(), reinterpret_cast<char*>(l), static_cast<size_t>(wParam));
    }
    return 0;
}

}  // namespace

HWND TWindow::GetDlgItem(int id) const
{
    QWidget* dialog = WidgetOf(*this);
    if (!dialog)
        return nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant v = child->property(dlgctl::IdProperty);
        if (v.isValid() && v.toInt() == id)
            return dlgctl::ToHandle(child);
    }
    return nullptr;
}

LRESULT TWindow::SendDlgItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QWidget* control = dlgctl::FromHandle(GetDlgItem(id));
    if (!control)
        return 0;
    if (auto* list = qobject_cast<QListWidget*>(control))
        return ListMessage(*list, msg, wParam, lParam);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (msg == EM_REPLACESEL || msg == WM_SETTEXT)
            return EditMessage(*edit, msg, lParam);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && (msg == BM_GETCHECK || msg == BM_SETCHECK))
        return ButtonMessage(*button, msg, wParam);
    return TextMessage(*control, msg, wParam, lParam);
}
