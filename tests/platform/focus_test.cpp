// The keyboard focus on the dialogs' own pixels, at 1x and 2x: a dotted
// rectangle inside the focused control or round a list's current line, a
// heavier border on the default push button, never one for the other.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "gui_helpers.h"
#include "platform/platform.h"
#include "scaled_screens.h"

namespace {

constexpr int ListDialog = 10;   // OK 1 (default), Change 2, list 101, field 102, ...
constexpr int RadioDialog = 20;  // OK 1 (default), Cancel 2, radios 101..104

template <class W = QWidget> W* Item(const TWindow& dialog, int id)
{
    return qobject_cast<W*>(reinterpret_cast<QWidget*>(dialog.GetDlgItem(id)));
}

// What the dialog shows, in device pixels, read in its units.
class TLook {
public:
    TLook(QWidget* dialog, qreal ratio) : Dialog(dialog), Ratio(ratio)
    {
        ProcessEvents();
        Image = dialog->grab().toImage();
    }

    // The gray of unit (x, y) of the dialog, at the middle of its pixels.
    int Gray(int x, int y) const
    {
        const int px = std::clamp(static_cast<int>(std::floor((x + 0.5) * Ratio)), 0, Image.width() - 1);
        const int py = std::clamp(static_cast<int>(std::floor((y + 0.5) * Ratio)), 0, Image.height() - 1);
        return qGray(Image.pixel(px, py));
    }

    // The longest run along row y, from x0 to x1, of units that each differ
    // clearly from the one before: a dotted line.
    int DottedRun(int y, int x0, int x1) const
    {
        int best = 0;
        for (int x = x0 + 1, run = 0; x <= x1; ++x) {
            run = std::abs(Gray(x, y) - Gray(x - 1, y)) > 60 ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }

    // A push button's state as drawn: the dotted rectangle four units in,
    // the second unit of its border dark.
    bool Dotted(const QWidget* button) const
    {
        const QRect r = Place(button).adjusted(4, 4, -4, -4);
        return DottedRun(r.top(), r.left(), r.right()) >= r.width() - 3 &&
               DottedRun(r.bottom(), r.left(), r.right()) >= r.width() - 3;
    }
    bool HeavyBorder(const QWidget* button) const
    {
        const QRect r = Place(button);
        return Gray(r.center().x(), r.top() + 1) < 100 && Gray(r.center().x(), r.bottom() - 1) < 100 &&
               Gray(r.left() + 1, r.center().y()) < 100 && Gray(r.right() - 1, r.center().y()) < 100;
    }

    QRect Place(const QWidget* w) const { return QRect(w->mapTo(Dialog, QPoint(0, 0)), w->size()); }

    // What the focus added inside `r`, against the same dialog without it:
    // true when every unit that changed lies on one rectangle's outline and
    // changed every other unit along it, a dotted rectangle.
    bool DottedRectangleAgainst(const TLook& without, const QRect& r) const
    {
        auto changed = [&](int x, int y) { return std::abs(Gray(x, y) - without.Gray(x, y)) > 40; };
        QRect box;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (changed(x, y))
                    box |= QRect(x, y, 1, 1);
        if (box.width() < 6 || box.height() < 4)
            return false;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const bool outline = x == box.left() || x == box.right() || y == box.top() || y == box.bottom();
                if (!outline && changed(x, y))
                    return false;
            }
        // (The far corner is a dot of the side that ends there.)
        for (int x = box.left(); x < box.right(); ++x)
            if (changed(x, box.top()) != ((x - box.left()) % 2 == 0))
                return false;
        return true;
    }

    QImage Image;

private:
    QWidget* Dialog;
    qreal Ratio;
};

class DialogFocus : public ::testing::TestWithParam<qreal> {
protected:
    void SetUp() override
    {
        Owner.Create();
        OuterWidgetOf(Owner)->resize(400, 300);
        OuterWidgetOf(Owner)->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(OuterWidgetOf(Owner)));
        ASSERT_TRUE(PutOnScreen(OuterWidgetOf(Owner), Ratio())) << "no screen of ratio " << Ratio();
    }

    qreal Ratio() const { return GetParam(); }

    // Runs `body` inside dialog `resId`, open over the owner on its screen.
    void WithDialog(int resId, const std::function<void(TDialog&, QWidget*)>& body)
    {
        TDialog dialog(&Owner, resId);
        WithModal(
            [&](QWidget* modal) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
                ASSERT_EQ(modal->devicePixelRatioF(), Ratio());
                body(dialog, modal);
            },
            [&] { return dialog.Execute(); });
    }

    static void FocusOn(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        ProcessEvents();
    }

    TWindow Owner{nullptr};
};

TEST_P(DialogFocus, PushButtonsShowFocusAndDefaultApart)
{
    WithDialog(ListDialog, [&](TDialog& dialog, QWidget* modal) {
        auto* ok = Item<QPushButton>(dialog, 1);
        auto* change = Item<QPushButton>(dialog, 2);
        auto* list = Item<QListWidget>(dialog, 101);
        ASSERT_TRUE(ok && change && list);
        struct Case {
            const char* Focus;
            QWidget* Target;
            bool OkDotted, OkHeavy, ChangeDotted, ChangeHeavy;
        };
        // A focused push button is the default while it has the focus, as
        // on the original platform; OK is again once the focus leaves it
        // for a control that is no push button.
        const Case cases[] = {
            {"OK", ok, true, true, false, false},
            {"Change", change, false, false, true, true},
            {"the list", list, false, true, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("focus on ") + c.Focus);
            FocusOn(c.Target);
            const TLook look(modal, Ratio());
            EXPECT_EQ(look.Dotted(ok), c.OkDotted);
            EXPECT_EQ(look.HeavyBorder(ok), c.OkHeavy);
            EXPECT_EQ(look.Dotted(change), c.ChangeDotted);
            EXPECT_EQ(look.HeavyBorder(change), c.ChangeHeavy);
        }
    });
}

TEST_P(DialogFocus, AFocusedListMarksItsCurrentLine)
{
    WithDialog(ListDialog, [&](TDialog& dialog, QWidget* modal) {
        auto* list = Item<QListWidget>(dialog, 101);
        ASSERT_NE(list, nullptr);
        for (const char* line : {"Ech (000)", "Ech (001)", "Ech (002)", "Ech (003)", "Ech (004)"})
            dialog.SendDlgItemMessage(101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        dialog.SendDlgItemMessage(101, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>("Ech (002)"));
        const QRect item = list->visualItemRect(list->currentItem());
        const QRect line(list->viewport()->mapTo(modal, item.topLeft()), item.size());
        FocusOn(Item(dialog, 1));
        const TLook away(modal, Ratio());
        FocusOn(list);
        const TLook focused(modal, Ratio());
        EXPECT_TRUE(focused.DottedRectangleAgainst(away, line)) << "no dotted rectangle on the current line";
        EXPECT_GE(focused.DottedRun(line.top(), line.left(), line.right()), line.width() / 2)
            << "the dotted rectangle is not along the line";
    });
}

TEST_P(DialogFocus, AFocusedRadioButtonIsMarked)
{
    WithDialog(RadioDialog, [&](TDialog& dialog, QWidget* modal) {
        auto* ok = Item<QPushButton>(dialog, 1);
        auto* radio = Item<QRadioButton>(dialog, 102);
        ASSERT_TRUE(ok && radio);
        FocusOn(ok);
        const TLook away(modal, Ratio());
        FocusOn(radio);
        const TLook focused(modal, Ratio());
        EXPECT_TRUE(focused.DottedRectangleAgainst(away, focused.Place(radio)))
            << "no dotted rectangle on the focused option";
        EXPECT_TRUE(focused.HeavyBorder(ok)) << "OK is no longer shown as the default";
        EXPECT_FALSE(focused.Dotted(ok));
    });
}

// The message boxes are dialogs too: the default button, which has the
// focus, shows both marks; the other, neither.
TEST_P(DialogFocus, MessageBoxButtonsShowFocusAndDefault)
{
    WithModal(
        [&](QWidget* modal) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            auto* ok = qobject_cast<QPushButton*>(box->button(QMessageBox::Ok));
            auto* cancel = qobject_cast<QPushButton*>(box->button(QMessageBox::Cancel));
            ASSERT_TRUE(ok && cancel);
            FocusOn(ok);
            const TLook look(modal, Ratio());
            EXPECT_TRUE(look.Dotted(ok));
            EXPECT_TRUE(look.HeavyBorder(ok));
            EXPECT_FALSE(look.Dotted(cancel));
            EXPECT_FALSE(look.HeavyBorder(cancel));
        },
        [&] { return Owner.MessageBox("Voulez vous vraiment effacer la page 2", "Confirmation", MB_OKCANCEL); });
}

INSTANTIATE_TEST_SUITE_P(Ratios, DialogFocus, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<qreal>& info) {
                             return info.param == 1.0 ? std::string("x1") : std::string("x2");
                         });

}  // namespace
