// Message boxes: the box types' buttons and icons, return values, Escape.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <algorithm>
#include <string>
#include <vector>

#include "gui_helpers.h"
#include "platform/platform.h"

namespace {

// Opens real message boxes and answers them while they are modal, checking both what was on screen
// and what the call returned. Show() passes the answer to WithModal() and, on request, first has
// Describe() copy the box into a Seen, which remains readable after the box has closed. The tests
// differ mainly in the answer they supply: a button, a key or a plain close.
struct Seen {
    QString title, text;
    QStringList buttons;  // as shown, without "&", sorted
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* owner = nullptr;
};

Seen Describe(QWidget* modal)
{
    Seen seen;
    auto* box = qobject_cast<QMessageBox*>(modal);
    // Another kind of modal leaves the defaults. Its empty button list then fails the comparison,
    // since each type case expects at least one button.
    if (!box)
        return seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.owner = box->parentWidget();
    for (QAbstractButton* b : box->buttons())
        seen.buttons << b->text().remove(QLatin1Char('&'));
    // Button order varies with the platform's style. Sorting makes "Oui", "Non", "Annuler" read
    // "Annuler", "Non", "Oui" everywhere.
    seen.buttons.sort();
    return seen;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { Owner.Create(); }

    // Shows a box of `type` on Owner, answers it with `answer`.
    int Show(UINT type, std::function<void(QWidget*)> answer, Seen* seen = nullptr)
    {
        return WithModal(
            [&, answer](QWidget* modal) {
                if (seen)
                    *seen = Describe(modal);
                answer(modal);
            },
            [&] { return Owner.MessageBox("Voulez vous enregistrer?", "Le contenu de la mémoire a changé", type); });
    }

    TWindow Owner{nullptr};
};

// The lambda keeps the pointer, not a copy of the text, so the text must live until the box is
// answered. String literals do.
auto Press(const char* text)
{
    return [text](QWidget* modal) { ClickButton(modal, QString::fromUtf8(text)); };
}

struct TypeCase {
    UINT type;
    QStringList buttons;
    QMessageBox::Icon icon;
};

TEST_F(MessageBoxTest, TypesGiveTheirButtonsInFrenchAndTheirIcon)
{
    const std::vector<TypeCase> cases = {
        {0x00, {"OK"}, QMessageBox::NoIcon},
        {0x01, {"Annuler", "OK"}, QMessageBox::NoIcon},
        {0x23, {"Annuler", "Non", "Oui"}, QMessageBox::Question},
        {0x30, {"OK"}, QMessageBox::Warning},
    };
    for (const TypeCase& c : cases) {
        // The trace prints the type in decimal: 0x23 appears as 35.
        SCOPED_TRACE(c.type);
        Seen seen;
        // Only the look matters here, so the box is just closed and the result dropped.
        Show(c.type, [](QWidget* m) { m->close(); }, &seen);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, QString::fromUtf8("Le contenu de la mémoire a changé"));
        EXPECT_EQ(seen.text, "Voulez vous enregistrer?");
        EXPECT_EQ(seen.owner, OuterWidgetOf(Owner)->window());
    }
}

struct AnswerCase {
    UINT type;
    const char* press;  // null: Escape; "close": the title bar's close
    int expected;
};

TEST_F(MessageBoxTest, ReturnsTheButtonPressedAndCancelOnEscape)
{
    // With OK alone, Escape and the title bar's close both count as OK. Where there is an
    // "Annuler" button, they count as cancel.
    const std::vector<AnswerCase> cases = {
        {0x00, "OK", IDOK},       {0x00, nullptr, IDOK},        {0x00, "close", IDOK},
        {0x01, "OK", IDOK},       {0x01, "Annuler", IDCANCEL},  {0x01, nullptr, IDCANCEL},
        {0x23, "Oui", IDYES},     {0x23, "Non", IDNO},          {0x23, "Annuler", IDCANCEL},
        {0x23, nullptr, IDCANCEL}, {0x23, "close", IDCANCEL},
        {0x30, "OK", IDOK},       {0x30, nullptr, IDOK},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + (c.press ? c.press : "Escape"));
        std::function<void(QWidget*)> answer;
        // Null is ruled out first, because building a std::string from it is undefined.
        if (!c.press)
            answer = [](QWidget* m) { SendKey(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Escape); };
        else if (std::string(c.press) == "close")
            answer = [](QWidget* m) { m->close(); };
        else
            answer = Press(c.press);
        // Set inside the callback, before WithModal() closes a box left open; read later, it could
        // not show that the answer itself had failed to close it.
        bool closed = false;
        const int result = Show(c.type, [&](QWidget* m) {
            answer(m);
            closed = !m->isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(MessageBoxTest, DefaultButtonIsTheFirstAndTheBoxDoesNotBeep)
{
    // The log may already hold beeps from elsewhere, so only its growth is compared.
    const size_t beeps = BeepLog().size();
    const int result = Show(0x23, [](QWidget* m) { SendKey(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Return); });
    EXPECT_EQ(result, IDYES);
    EXPECT_EQ(BeepLog().size(), beeps);
}

TEST(MessageBox, WithoutAWindowTheBoxHasNoOwner)
{
    TWindow uncreated(nullptr);
    // A non-null marker, never dereferenced: finding null afterwards proves that the callback ran
    // and saw no parent.
    QWidget* owner = reinterpret_cast<QWidget*>(1);
    const int result = WithModal(
        [&](QWidget* m) {
            owner = m->parentWidget();
            ClickButton(m, "OK");
        },
        [&] { return uncreated.MessageBox("La valeur n'est pas correcte", "Erreur de saisie", MB_OK); });
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(result, IDOK);
}

}  // namespace
