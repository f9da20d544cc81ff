// The set-up of Qt that the program's main and the tests share.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "startup_p.h"
#include "types.h"

TModule* Module = nullptr;

namespace {

TModule ProgramModule;

}  // namespace

void SetUpPlatform(QApplication& app)
{
    // Qt's own buttons and dialogs speak French like the program.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    // The program ends when its main window closes (TApplication::Run).
    QApplication::setQuitOnLastWindowClosed(false);
    Module = &ProgramModule;
}
