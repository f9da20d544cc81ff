// The layer's start-up: Qt first, then the program's OwlMain.
#include <QApplication>

#include "files.h"
#include "frame.h"
#include "startup_p.h"

int main(int argc, char** argv)
{
    // Before Qt writes anything (its settings among others): a write past a
    // file-size limit or into a closed pipe is an error, not the end.
    files::IgnoreWriteSignals();
    QApplication app(argc, argv);
    SetUpPlatform(app);
    return OwlMain(argc, argv);
}
