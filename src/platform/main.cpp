// The layer's start-up: Qt first, then the program's OwlMain.
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files.h"
#include "frame.h"
#include "startup_p.h"

namespace {

// What Qt says while it opens the display is held back: where it cannot,
// Qt's last word is a fatal message, which would abort the program (a core,
// exit status 134) after lines in English. The user reads instead, in
// French, what is missing and how to give it, and the program ends with 1.
struct THeldMessage {
    QtMsgType Type;
    std::string Category;
    QString Text;
};
std::vector<THeldMessage> Held;
QtMessageHandler QtOwnHandler = nullptr;

std::string NoDisplayText()
{
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::string why;
    if (platform && *platform && std::string(platform) != "xcb")
        why = std::string("la plateforme « ") + platform + " » (QT_QPA_PLATFORM) n'a pas pu démarrer";
    else if (!display || !*display)
        why = "DISPLAY n'est pas défini";
    else
        why = std::string("l'affichage « ") + display + " » (DISPLAY) n'existe pas ou refuse la connexion";
    return "zandrel : aucun affichage graphique n'a pu être ouvert : " + why +
           ".\n"
           "Lancez zandrel depuis une session graphique, ou donnez-lui l'affichage X à utiliser, par exemple :\n"
           "  DISPLAY=:0 zandrel\n"
           "(à distance : ssh -X ; l'affichage doit vous y autoriser : XAUTHORITY, xauth, xhost).\n";
}

void HoldWhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const std::string message = NoDisplayText();
        std::fputs(message.c_str(), stderr);
        std::fflush(stderr);
        _exit(1);  // nothing of the program exists yet
    }
    Held.push_back({type, context.category ? context.category : "", text});
}

// Once the display is open, what Qt said meanwhile is said as Qt says it.
void ReplayHeld()
{
    qInstallMessageHandler(QtOwnHandler);
    for (const THeldMessage& m : Held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.Category.c_str());
        if (QtOwnHandler)
            QtOwnHandler(m.Type, context, m.Text);
        else
            qt_message_output(m.Type, context, m.Text);
    }
    Held.clear();
}

}  // namespace

int main(int argc, char** argv)
{
    // Before Qt writes anything (its settings among others): a write past a
    // file-size limit or into a closed pipe is an error, not the end.
    files::IgnoreWriteSignals();
    QtOwnHandler = qInstallMessageHandler(HoldWhileOpening);
    QApplication app(argc, argv);
    ReplayHeld();
    SetUpPlatform(app);
    return OwlMain(argc, argv);
}
