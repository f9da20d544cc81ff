// The floor of the start-up benchmark: a plain Qt main window with the
// editor's menu (the same resource table), its client area and scroll bar,
// at the frame's default size, and nothing of our own layer.
//   zandrel-bare-window           an empty client area
//   zandrel-bare-window --bars    the bars of an empty page, with the view's
//                                 cursor and status line (the floor of moves)
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>
#include <vector>

#include "bare_bars.h"

#include "res/resources.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(MAIN_CAPTION));
    QMenuBar* bar = window.menuBar();
    bar->setNativeMenuBar(false);
    std::vector<QMenu*> open;
    for (const TMenuEntry* e = MainMenu; e->Text || e->Kind != TMenuKind::Command; ++e) {
        const QString text = QString::fromUtf8(e->Text ? e->Text : "");
        switch (e->Kind) {
        case TMenuKind::Popup:
            open.push_back(open.empty() ? bar->addMenu(text) : open.back()->addMenu(text));
            break;
        case TMenuKind::Command:
            open.empty() ? bar->addAction(text) : open.back()->addAction(text);
            break;
        case TMenuKind::Separator:
            if (!open.empty())
                open.back()->addSeparator();
            break;
        case TMenuKind::EndPopup:
            if (!open.empty())
                open.pop_back();
            break;
        }
    }

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    static const uint8_t empty[256] = {};
    QWidget* client = nullptr;
    if (argc > 1 && std::strcmp(argv[1], "--bars") == 0) {
        client = new TBareBars(empty);
    } else {
        client = new QWidget;
        client->setAutoFillBackground(true);
        client->setPalette(QPalette(Qt::white));
    }
    auto* scroll = new QScrollBar(Qt::Horizontal);
    layout->addWidget(client, 1);
    layout->addWidget(scroll);
    window.setCentralWidget(central);
    window.resize(800, 340 + scroll->sizeHint().height() + bar->sizeHint().height());
    window.show();
    return app.exec();
}
