// The set-up of Qt that the program's main and the tests share.
#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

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

}  // namespace

void SetUpPlatform(QApplication& app)
{
    // Qt's own buttons and dialogs speak French like the program.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    // The program ends when its main window closes (TApplication::Run).
    QApplication::setQuitOnLastWindowClosed(false);
    app.installEventFilter(new TModalFocusReturn(&app));
    Module = &ProgramModule;
}
