#include "app/app.h"

#include "view/view.h"

TZandrel::TZandrel()
    : TApplication(nullptr, ::Module)
{
}

TZandrel::~TZandrel() = default;

void TZandrel::InitMainWindow()
{
    TMyWindow* view = new TMyWindow(nullptr);
    TFrameWindow* frame = new TFrameWindow(nullptr, "Générateur de fonction synthetisée", view, false, nullptr);
    SetMainWindow(frame);
    GetMainWindow()->AssignMenu(1);
    GetMainWindow()->SetIcon(this, 100);
}

void TMyWindow::CmAbout()
{
    TDialog about(this, 3000, nullptr);
    about.Execute();
}

int OwlMain(int, char*[])
{
    TZandrel app;
    return app.Run();
}
