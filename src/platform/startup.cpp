// The set-up of Qt that the program's main and the tests share.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <cstring>

#include "focusstyle_p.h"
#include "onscreen_p.h"
#include "startup_p.h"
#include "types.h"

TModule* Module = nullptr;

namespace {

TModule ProgramModule;

// When a modal window closes, the keyboard goes back to the window that
// owned it, as the original platform did. Without a window manager X gives
// it to the root window, and Alt+letter would then do nothing until a click.
class TModalFocusReturn final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* closing = static_cast<QWidget*>(watched);
            if (closing->isWindow() && closing->isModal() && closing->parentWidget())
                ReturnFocusTo(closing->parentWidget()->window());
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // Once the closed window is unmapped; not when another modal has opened
    // meanwhile (a save prompt followed by the file dialog).
    static void ReturnFocusTo(QWidget* owner)
    {
        QTimer::singleShot(0, owner, [owner] {
            QWidget* modal = QApplication::activeModalWidget();
            if (owner->isVisible() && (!modal || modal == owner))
                owner->activateWindow();
        });
    }
};

// Qt's own texts that its French catalogue lacks (those of Qt 6 classes
// that the catalogue predates), as Qt's file dialog shows them.
class TMissingFrench final : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        struct TText {
            const char* Context;
            const char* English;
            const char* French;
        };
        static constexpr TText Texts[] = {
            {"QAbstractFileIconProvider", "Folder", "Dossier"},
            {"QAbstractFileIconProvider", "Drive", "Lecteur"},     // "/" under "Ordinateur"
            {"QAbstractFileIconProvider", "Shortcut", "Lien"},     // a symbolic link
        };
        if (!context || !sourceText)
            return QString();
        for (const TText& t : Texts) {
            if (std::strcmp(context, t.Context) == 0 && std::strcmp(sourceText, t.English) == 0)
                return QString::fromUtf8(t.French);
        }
        return QString();
    }
};

}  // namespace

void SetUpPlatform(QApplication& app)
{
    // The whole program speaks French, so Qt's formats of dates, sizes and
    // numbers are French too, whatever LANG says.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Qt's own buttons and dialogs speak French like the program; our own
    // texts, installed last, are asked first.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    QApplication::installTranslator(new TMissingFrench(&app));
    InstallFocusStyle();
    // The program ends when its main window closes (TApplication::Run).
    QApplication::setQuitOnLastWindowClosed(false);
    app.installEventFilter(new TModalFocusReturn(&app));
    // Last, so that it sees a window's Show first (it delivers it itself).
    InstallKeepOnScreen(app);
    Module = &ProgramModule;
}
