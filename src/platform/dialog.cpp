// TDialog: a modal QDialog built from a dialog template of res/, its
// controls routed into the response tables as the original platform did.
#include "dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <utility>
#include <vector>

#include "dlgcontrols_p.h"
#include "resource.h"
#include "window_p.h"

namespace {

// A control of the dialog as its template gave it.
struct TDialogControl {
    QPointer<QWidget> Widget;
    TControlKind Kind;
    uint32_t Style;
};

// The dialog window: Escape, Enter and the title bar's close go into the
// response tables instead of Qt's own accept/reject, and the keyboard moves
// the focus as the original dialog manager did: Tab over the tab stops in
// template order, the arrows within a group.
class TDialogWidget final : public QDialog {
public:
    TDialogWidget(TDialog& owner, QWidget* parent) : QDialog(parent), Owner(owner) {}

    // Given by EvInitDialog; applied again once shown, since a hidden
    // window cannot hold the focus on every platform.
    QPointer<QWidget> InitialFocus;

    // In template order.
    void AddControl(QWidget* widget, const TControlTemplate& c)
    {
        Controls.push_back({widget, c.Kind, c.Style});
        widget->installEventFilter(this);
    }

protected:
    bool focusNextPrevChild(bool next) override
    {
        if (property(dlgctl::KeepFocusProperty).toBool())
            return false;  // Qt then takes the focus from the control, and gives it to none
        auto tabStop = [this](int i) { return (Controls[static_cast<size_t>(i)].Style & WS_TABSTOP) != 0; };
        const int target = NextOf(FocusedControl(), next, tabStop, 0, static_cast<int>(Controls.size()));
        if (target < 0)
            return false;
        Controls[static_cast<size_t>(target)].Widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress &&
            (MoveInGroup(watched, *static_cast<QKeyEvent*>(e)) || AltTypesNothing(watched, *static_cast<QKeyEvent*>(e))))
            return true;
        return QDialog::eventFilter(watched, e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == 0) {
            Owner.SendMessage(WM_COMMAND, IDCANCEL);
            return;
        }
        QDialog::keyPressEvent(e);  // Enter: the default push button
    }

    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        Owner.SendMessage(WM_CLOSE);
    }

    void reject() override { Owner.SendMessage(WM_COMMAND, IDCANCEL); }

    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        if (InitialFocus)
            InitialFocus->setFocus(Qt::OtherFocusReason);
    }

private:
    // Buttons leave the arrows to the dialog; list boxes and edit fields
    // keep them.
    bool MoveInGroup(QObject* watched, const QKeyEvent& e)
    {
        const bool back = e.key() == Qt::Key_Up || e.key() == Qt::Key_Left;
        const bool forward = e.key() == Qt::Key_Down || e.key() == Qt::Key_Right;
        if ((!back && !forward) || (e.modifiers() & ~Qt::KeypadModifier) != 0)
            return false;
        const int from = IndexOf(qobject_cast<QWidget*>(watched));
        if (from < 0)
            return false;
        const TControlKind kind = Controls[static_cast<size_t>(from)].Kind;
        if (kind == TControlKind::ListBox || kind == TControlKind::Edit)
            return false;
        const auto [first, count] = GroupOf(from);
        const int target = NextOf(from, forward, [](int) { return true; }, first, count);
        if (target >= 0 && target != from) {
            const TDialogControl& c = Controls[static_cast<size_t>(target)];
            c.Widget->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // An automatic radio button is checked as it takes the focus.
            if (auto* radio = qobject_cast<QAbstractButton*>(c.Widget.data());
                radio && c.Kind == TControlKind::AutoRadioButton && !radio->isChecked())
                radio->click();
        }
        return true;
    }

    // Alt with a key is for menus and buttons, never text, but X hands Qt
    // the letter with it and an edit field would insert it. Ctrl+Alt is left
    // alone: some layouts type characters with it.
    bool AltTypesNothing(QObject* watched, const QKeyEvent& e)
    {
        const int index = IndexOf(qobject_cast<QWidget*>(watched));
        return index >= 0 && Controls[static_cast<size_t>(index)].Kind == TControlKind::Edit &&
               (e.modifiers() & Qt::AltModifier) && !(e.modifiers() & Qt::ControlModifier) && !e.text().isEmpty();
    }

    // A group runs from a control that starts one to the next that does,
    // round the end of the template; without any, the whole dialog is one.
    std::pair<int, int> GroupOf(int index) const
    {
        const int n = static_cast<int>(Controls.size());
        int first = -1;
        for (int k = 0; k < n && first < 0; ++k) {
            const int i = ((index - k) % n + n) % n;
            if (Controls[static_cast<size_t>(i)].Style & WS_GROUP)
                first = i;
        }
        if (first < 0)
            return {0, n};
        int count = 1;
        while (count < n && !(Controls[static_cast<size_t>((first + count) % n)].Style & WS_GROUP))
            ++count;
        return {first, count};
    }

    // The next (or previous) control after `from`, round the `count`
    // controls from `first`, that can take the focus and `fits`; -1 if none.
    template <class Fits> int NextOf(int from, bool next, Fits fits, int first, int count) const
    {
        const int n = static_cast<int>(Controls.size());
        if (count <= 0)
            return -1;
        int position = from < 0 ? (next ? count - 1 : 0) : ((from - first) % n + n) % n;
        for (int k = 0; k < count; ++k) {
            position = next ? (position + 1) % count : (position + count - 1) % count;
            const int i = (first + position) % n;
            if (CanTakeFocus(Controls[static_cast<size_t>(i)]) && fits(i))
                return i;
        }
        return -1;
    }

    bool CanTakeFocus(const TDialogControl& c) const
    {
        if (!c.Widget || !c.Widget->isEnabled() || !c.Widget->isVisibleTo(this))
            return false;
        return c.Kind != TControlKind::Static && c.Kind != TControlKind::GroupBox && c.Kind != TControlKind::Icon;
    }

    int IndexOf(const QWidget* w) const
    {
        for (; w && w != this; w = w->parentWidget()) {
            for (size_t i = 0; i < Controls.size(); ++i)
                if (Controls[i].Widget == w)
                    return static_cast<int>(i);
        }
        return -1;
    }

    int FocusedControl() const { return IndexOf(focusWidget()); }

    TDialog& Owner;
    std::vector<TDialogControl> Controls;
};

// A single-selection list box never loses its selection by the user's
// hand: Qt would drop it on Ctrl+click or Ctrl+Space on the selected line.
class TListBoxWidget final : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* e) const override
    {
        if (!index.isValid())
            return QItemSelectionModel::NoUpdate;
        const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, e);
        if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
            return QItemSelectionModel::ClearAndSelect;
        return flags;
    }
};

// An edit field without automatic horizontal scrolling takes no more text
// than its visible width holds; typing beyond it is refused. Texts set by
// the program are not checked, as on the original.
class TFitValidator final : public QValidator {
public:
    explicit TFitValidator(QLineEdit* edit) : QValidator(edit), Edit(edit) {}

    State validate(QString& input, int&) const override
    {
        return Edit->fontMetrics().horizontalAdvance(input) <= VisibleWidth() ? Acceptable : Invalid;
    }

private:
    int VisibleWidth() const
    {
        QStyleOptionFrame opt;
        opt.initFrom(Edit);
        opt.rect = Edit->rect();
        opt.lineWidth = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, Edit) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        const QRect contents = Edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, Edit);
        constexpr int innerMargins = 2 * 2;  // QLineEdit's own margin on either side
        constexpr int caret = 1;
        return contents.marginsRemoved(Edit->textMargins()).width() - innerMargins - caret;
    }

    QLineEdit* Edit;
};

// Dialog base units: the average width of the letters, as the original
// dialog manager measured it, and the font's height.
struct TBaseUnits {
    int X;
    int Y;
};

TBaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, fm.height()};
}

int MulDiv(int value, int num, int den)
{
    const long long p = static_cast<long long>(value) * num;
    return static_cast<int>(p >= 0 ? (p + den / 2) / den : (p - den / 2) / den);
}

QRect ToPixels(const TBaseUnits& base, int x, int y, int w, int h)
{
    return QRect(MulDiv(x, base.X, 4), MulDiv(y, base.Y, 8), MulDiv(w, base.X, 4), MulDiv(h, base.Y, 8));
}

// The original's dialog font, mapped to what is installed here.
QFont DialogFont(const TDialogTemplate& t)
{
    QFont font = QApplication::font();
    if (!t.FontFace || t.FontPoints <= 0)
        return font;
    const QString face = QString::fromUtf8(t.FontFace);
    const bool sansSerif = face == QLatin1String("MS Sans Serif") || face == QLatin1String("MS Shell Dlg");
    font.setFamilies({sansSerif ? QStringLiteral("Sans Serif") : face, QApplication::font().family()});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(t.FontPoints);
    return font;
}

Qt::FocusPolicy FocusOf(const TControlTemplate& c)
{
    return (c.Style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
}

}  // namespace

struct TDialog::TDialogImpl {
    QPointer<TDialogWidget> Dialog;
    bool Executed = false;
    bool Closed = false;
    int Result = IDCANCEL;
    QButtonGroup* RadioGroup = nullptr;  // the radio group being filled, owned by the dialog

    QWidget* MakeControl(TDialog& owner, const TControlTemplate& c);
    QButtonGroup* MakeRadioGroup();
    void EndDialog(int retVal);
};

QWidget* TDialog::TDialogImpl::MakeControl(TDialog& owner, const TControlTemplate& c)
{
    const QString text = QString::fromUtf8(c.Text ? c.Text : "");
    if (c.Style & WS_GROUP)
        RadioGroup = nullptr;

    switch (c.Kind) {
    case TControlKind::DefPushButton:
    case TControlKind::PushButton: {
        auto* button = new QPushButton(text, Dialog);
        button->setDefault(c.Kind == TControlKind::DefPushButton);
        button->setFocusPolicy(FocusOf(c));
        const int id = c.Id;
        // As on the original: the identifier in WPARAM, the button's handle in LPARAM.
        QObject::connect(button, &QPushButton::clicked, button, [&owner, id, button] {
            owner.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(dlgctl::ToHandle(button)));
        });
        return button;
    }
    case TControlKind::ListBox: {
        auto* list = new TListBoxWidget(Dialog);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy((c.Style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!(c.Style & WS_BORDER))
            list->setFrameShape(QFrame::NoFrame);
        list->setProperty(dlgctl::SortedProperty, (c.Style & LBS_SORT) != 0);
        list->setFocusPolicy(FocusOf(c));
        return list;
    }
    case TControlKind::Edit: {
        auto* edit = new QLineEdit(text, Dialog);
        edit->setFrame((c.Style & WS_BORDER) != 0);
        if (!(c.Style & ES_AUTOHSCROLL))
            edit->setValidator(new TFitValidator(edit));
        edit->setFocusPolicy(FocusOf(c));
        return edit;
    }
    case TControlKind::Static: {
        auto* label = new QLabel(text, Dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(((c.Style & SS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        return label;
    }
    case TControlKind::AutoRadioButton: {
        auto* radio = new QRadioButton(text, Dialog);
        radio->setAutoExclusive(false);
        if (!RadioGroup)
            RadioGroup = MakeRadioGroup();
        RadioGroup->addButton(radio);
        radio->setFocusPolicy(FocusOf(c));
        return radio;
    }
    case TControlKind::GroupBox: {
        // A frame drawn behind the buttons it surrounds; it takes no clicks.
        auto* box = new QGroupBox(text, Dialog);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case TControlKind::Icon: {
        auto* label = new QLabel(Dialog);
        if (const TIconResource* icon = FindIcon(c.IconId))
            label->setPixmap(QPixmap(icon->Xpm));
        return label;
    }
    }
    return nullptr;
}

// A click turns every other button of the group off, also those that the
// program turned on with BM_SETCHECK (which, as on the original, changes
// only the button it names).
QButtonGroup* TDialog::TDialogImpl::MakeRadioGroup()
{
    auto* group = new QButtonGroup(Dialog);
    QObject::connect(group, &QButtonGroup::buttonClicked, group, [group](QAbstractButton* clicked) {
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(b == clicked);
        group->setExclusive(true);
    });
    return group;
}

void TDialog::TDialogImpl::EndDialog(int retVal)
{
    Result = retVal;
    Closed = true;
    if (Dialog)
        Dialog->done(retVal);
}

DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
    {0, IDOK,     v_Dispatch, &TDialog::CmOk},
    {0, IDCANCEL, v_Dispatch, &TDialog::CmCancel},
    {0, 0,        nullptr,    nullptr},
END_RESPONSE_TABLE;

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module)
    : TWindow(parent, nullptr, module), ResId(resId), Impl(std::make_unique<TDialogImpl>())
{
}

TDialog::~TDialog()
{
    delete Impl->Dialog.data();
}

int TDialog::Execute()
{
    const TDialogTemplate* t = FindDialog(ResId);
    if (!t || Impl->Executed)
        return -1;
    Impl->Executed = true;

    QWidget* owner = Parent ? OuterWidgetOf(*Parent) : nullptr;
    auto* dialog = new TDialogWidget(*this, owner ? owner->window() : nullptr);
    Impl->Dialog = dialog;
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(QString::fromUtf8(t->Caption ? t->Caption : ""));
    dialog->setFont(DialogFont(*t));
    const TBaseUnits base = BaseUnitsOf(dialog->font());
    const QRect frame = ToPixels(base, t->X, t->Y, t->W, t->H);
    dialog->setFixedSize(frame.size());
    // Placed relative to the owner's client area, as the template says.
    dialog->move((owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0)) + frame.topLeft());

    QWidget* firstTabStop = nullptr;
    QList<QGroupBox*> boxes;
    for (int i = 0; i < t->ControlCount; ++i) {
        const TControlTemplate& c = t->Controls[i];
        QWidget* control = Impl->MakeControl(*this, c);
        if (!control)
            continue;
        control->setProperty(dlgctl::IdProperty, c.Id);
        dialog->AddControl(control, c);
        QRect r = ToPixels(base, c.X, c.Y, c.W, c.H);
        if (auto* label = qobject_cast<QLabel*>(control); label && c.Kind == TControlKind::Icon) {
            // An icon control takes the icon's own size.
            if (!label->pixmap().isNull())
                r.setSize(label->pixmap().size());
        }
        control->setGeometry(r);
        if (!(c.Style & WS_VISIBLE))
            control->hide();
        if (auto* box = qobject_cast<QGroupBox*>(control))
            boxes.append(box);
        if (!firstTabStop && (c.Style & WS_TABSTOP))
            firstTabStop = control;
    }
    for (QGroupBox* box : boxes)
        box->lower();

    SetOuterWidget(dialog, dialog);
    if (EvInitDialog(dlgctl::ToHandle(firstTabStop)) && firstTabStop) {
        dialog->InitialFocus = firstTabStop;
        firstTabStop->setFocus(Qt::OtherFocusReason);
    }

    if (!Impl->Closed) {
        const int result = dialog->exec();
        if (!Impl->Closed)  // ended by Qt itself, not through CloseWindow
            Impl->Result = result;
    }

    // The window is gone once Execute returns.
    SetOuterWidget(nullptr, nullptr);
    delete Impl->Dialog.data();
    return Impl->Result;
}

void TDialog::CloseWindow(int retVal)
{
    if (CanClose())
        Impl->EndDialog(retVal);
}

bool TDialog::EvInitDialog(HWND)
{
    SetupWindow();
    return true;
}

void TDialog::CmOk()
{
    CloseWindow(IDOK);
}

void TDialog::CmCancel()
{
    Impl->EndDialog(IDCANCEL);
}

LRESULT TDialog::DefaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE)
        return SendMessage(WM_COMMAND, IDCANCEL);
    return TWindow::DefaultProcessing(msg, wParam, lParam);
}
