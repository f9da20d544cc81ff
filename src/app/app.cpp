/*
 * Starts the program and builds its main window: OwlMain registers the resources before the
 * application object exists, and Run leads to InitMainWindow, which wraps a TMyWindow in a frame
 * with menu and icon.
 */
#include "app/app.h"

#include "res/resources.h"
#include "view/view.h"

TZandrel::TZandrel()
    : TApplication(nullptr, ::Module)
{
}

TZandrel::~TZandrel() = default;

void TZandrel::InitMainWindow()
{
    TMyWindow* view = new TMyWindow(nullptr);
    TFrameWindow* frame = new TFrameWindow(nullptr, MAIN_CAPTION, view, false, nullptr);
    SetMainWindow(frame);
    GetMainWindow()->AssignMenu(MENU_MAIN);
    GetMainWindow()->SetIcon(this, ICON_MAIN);
}

void TMyWindow::CmAbout()
{
    TDialog about(this, DLG_ABOUT, nullptr);
    about.Execute();
}

int OwlMain(int, char*[])
{
    SetResources(ZandrelResources);
    TZandrel app;
    return app.Run();
}
