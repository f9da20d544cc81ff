// The layer's start-up: Qt first, then the program's OwlMain.
#include <QApplication>

#include "frame.h"
#include "startup_p.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpPlatform(app);
    return OwlMain(argc, argv);
}
