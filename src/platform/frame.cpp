// The main frame (a QMainWindow holding the client's widgets, with the
// menu and icon of the resources) and the application object.
#include "frame.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollBar>
#include <functional>
#include <vector>

#include "onscreen_p.h"
#include "resource.h"
#include "surface_p.h"
#include "window_p.h"

namespace {

// Room for 80 columns of 10 pixels and a 265-pixel bar with its status line.
constexpr int DefaultClientWidth = 800;
constexpr int DefaultClientHeight = 340;

class TMainWidget : public QMainWindow {
public:
    explicit TMainWidget(TFrameWindow& frame) : Frame(frame) { KeepOnScreen(*this); }

    std::function<void()> OnClosed;

    // The first size, made to fit the screen where it does not, before the
    // client reads it. A window manager's frame round it is known only once
    // it has decorated the shown window; the window is fitted again then,
    // frame included (KeepOnScreen).
    void TakeFirstSize(const QSize& size)
    {
        resize(size);
        const QRect room = RoomOf(*this);
        if (!room.isEmpty() && (size.width() > room.width() || size.height() > room.height())) {
            const QRect fitted = FittedIn(room, QRect(room.topLeft(), size));
            resize(fitted.size());
            move(fitted.topLeft());
        }
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        HandleCloseEvent(Frame, this, e);
        if (e->isAccepted() && OnClosed)
            OnClosed();
    }

private:
    TFrameWindow& Frame;
};

}  // namespace

struct TFrameWindow::TFrameImpl {
    std::unique_ptr<TMainWidget> Main;
    std::vector<QMenu*> Menus;  // the popups of the bar
};

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* client, bool, TModule* module)
    : TWindow(parent, title, module), Client(client), Impl(std::make_unique<TFrameImpl>())
{
    Impl->Main = std::make_unique<TMainWidget>(*this);
    // Always our own bar: the mnemonics are the only keyboard access.
    Impl->Main->menuBar()->setNativeMenuBar(false);
    if (Client)
        Client->BecomeClientOf(*this);  // the frame adopts its client, as the original did
    SetOuterWidget(Impl->Main.get(), Impl->Main.get());
}

TFrameWindow::~TFrameWindow()
{
    // The client's widgets live inside the main window: they go first.
    Client.reset();
    Impl.reset();
}

bool TFrameWindow::AssignMenu(TResId menuId)
{
    const TMenuEntry* entries = FindMenu(menuId);
    if (!entries)
        return false;
    QMenuBar* bar = Impl->Main->menuBar();
    bar->clear();
    for (QMenu* menu : Impl->Menus)
        delete menu;
    Impl->Menus.clear();

    std::vector<QMenu*> open;
    for (const TMenuEntry* e = entries;; ++e) {
        // Separators and ends of popups carry no text; a null text anywhere
        // else ends the menu.
        const bool textless = e->Kind == TMenuKind::Separator || e->Kind == TMenuKind::EndPopup;
        if (!e->Text && (!textless || open.empty()))
            break;
        const QString text = QString::fromUtf8(e->Text ? e->Text : "");
        switch (e->Kind) {
        case TMenuKind::Popup: {
            QMenu* menu = open.empty() ? bar->addMenu(text) : open.back()->addMenu(text);
            if (open.empty())
                Impl->Menus.push_back(menu);  // a nested one goes with its parent
            open.push_back(menu);
            break;
        }
        case TMenuKind::Command: {
            QAction* action = open.empty() ? bar->addAction(text) : open.back()->addAction(text);
            const WPARAM id = e->Id;
            // Queued, as the command comes once the menu has closed.
            QObject::connect(
                action, &QAction::triggered, Impl->Main.get(), [this, id] { SendMessage(WM_COMMAND, id, 0); },
                Qt::QueuedConnection);
            break;
        }
        case TMenuKind::Separator:
            if (open.empty())
                bar->addSeparator();
            else
                open.back()->addSeparator();
            break;
        case TMenuKind::EndPopup:
            if (!open.empty())
                open.pop_back();
            break;
        }
    }
    return true;
}

bool TFrameWindow::SetIcon(TModule*, TResId iconId)
{
    const TIconResource* icon = FindIcon(iconId);
    if (!icon || !icon->Xpm)
        return false;
    const QPixmap pixmap(icon->Xpm);
    if (pixmap.isNull())
        return false;
    Impl->Main->setWindowIcon(QIcon(pixmap));
    return true;
}

void TFrameWindow::Create()
{
    if (Client) {
        if (!OuterWidgetOf(*Client))
            TSurface::Make(*Client);
        if (Impl->Main->centralWidget() != OuterWidgetOf(*Client))
            Impl->Main->setCentralWidget(OuterWidgetOf(*Client));
    }
    if (!IsSetUp()) {
        const TSurface* surface = Client ? Client->Surface() : nullptr;
        const int barHeight = surface ? surface->Bar->sizeHint().height() : 0;
        QMenuBar* bar = Impl->Main->menuBar();
        const int menuHeight = bar->actions().isEmpty() ? 0 : bar->sizeHint().height();
        Impl->Main->TakeFirstSize(QSize(DefaultClientWidth, DefaultClientHeight + barHeight + menuHeight));
        // The client has its size before its SetupWindow reads it.
        if (QLayout* layout = Impl->Main->layout())
            layout->activate();
    }
    if (Client)
        Client->Create();
    TWindow::Create();
}

bool TFrameWindow::CanClose()
{
    return Client ? Client->CanClose() : true;
}

// A plain frame: every command is the client's.
DEFINE_RESPONSE_TABLE1(TFrameWindow, TWindow)
    {0, 0, nullptr, nullptr},
END_RESPONSE_TABLE;

bool TFrameWindow::Route(TEventInfo& ev)
{
    return (ev.Msg == 0 && Client && Client->Find(ev)) || Find(ev);
}

TApplication::TApplication(const char*, TModule*&) {}

int TApplication::Run()
{
    InitMainWindow();
    if (!MainWindow)
        return 0;
    MainWindow->Create();
    TMainWidget* main = MainWindow->Impl->Main.get();
    QEventLoop loop;
    main->OnClosed = [&loop] { loop.exit(0); };
    main->show();
    // Shown as the active window, as the platform does, also without a
    // window manager to give it the focus.
    main->activateWindow();
    const int status = loop.exec();
    main->OnClosed = nullptr;
    MainWindow.reset();
    return status;
}

void TApplication::InitMainWindow() {}

void TApplication::SetMainWindow(TFrameWindow* frame)
{
    MainWindow.reset(frame);
}

