#include "plot.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "names.h"

namespace tool {

namespace {

// The editor's colours: black edges and underlines, the period's bars
// light blue, those before it gray.
const QColor Black(0, 0, 0);
const QColor PeriodBlue(0, 0, 255);
const QColor OutsideGray(128, 128, 128);
const QColor Background(255, 255, 255);

// Text needs a GUI application; the offscreen platform needs no display.
// Made for one plot and gone before the program's statics are.
class PlotApplication {
public:
    PlotApplication()
    {
        if (QGuiApplication::instance())
            return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's notes about the session (no runtime folder, fonts) are not
        // the user's concern; real failures still show.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "zandrel-tool: Qt : %s\n", qPrintable(text));
        });
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    ~PlotApplication()
    {
        app.reset();
        if (previous)
            qInstallMessageHandler(previous);
    }
    PlotApplication(const PlotApplication&) = delete;
    PlotApplication& operator=(const PlotApplication&) = delete;

private:
    int argc = 1;
    char name[16] = "zandrel-tool";
    char* argv[2] = {name, nullptr};
    QtMessageHandler previous = nullptr;
    std::unique_ptr<QGuiApplication> app;
};

void DrawPage(QPainter& painter, const Samples& samples, int page, int period, int left, int top)
{
    painter.setPen(Black);
    painter.drawText(QRect(left + PlotMargin, top, PlotPanelWidth - 2 * PlotMargin, PlotTitle),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Page %1").arg(page));
    const int base = top + PlotBase;
    const int first = PAGE_SIZE - period;
    for (int s = 0; s < PAGE_SIZE; ++s) {
        const int v = samples[static_cast<size_t>(page * PAGE_SIZE + s)];
        const int x = left + PlotMargin + s * PlotColumn;
        // As the view draws a bar: a black edge on three sides, the fill
        // down to the base line, an underline two pixels below it.
        if (v > 0) {
            painter.fillRect(x, base - v, PlotColumn, v, Black);
            painter.fillRect(x + 1, base - v + 1, PlotColumn - 2, v, s < first ? OutsideGray : PeriodBlue);
        }
        painter.fillRect(x + 1, base + 2, PlotColumn - 2, 1, Black);
    }
}

}  // namespace

// Only the last extension counts, in any case: "a.PNG" gives Png, "a.png.txt" nothing. A file
// named just ".png" has no extension and gives nothing either.
std::optional<Picture> PictureOfPath(const std::string& path)
{
    static constexpr std::pair<std::string_view, Picture> extensions[] = {
        {".png", Picture::Png},
        {".jpg", Picture::Jpeg},
        {".jpeg", Picture::Jpeg},
    };
    return Named(extensions, Lower(std::filesystem::path(path).extension().string()));
}

std::string PlotImage(const Samples& samples, std::optional<int> page, int period, Picture kind)
{
    PlotApplication application;
    const int columns = page ? 1 : PlotGridColumns;
    const int rows = page ? 1 : PAGE_COUNT / PlotGridColumns;
    QImage image(columns * PlotPanelWidth, rows * PlotPanelHeight, QImage::Format_RGB32);
    image.fill(Background);
    {
        QPainter painter(&image);
        if (page) {
            DrawPage(painter, samples, *page, period, 0, 0);
        } else {
            for (int p = 0; p < PAGE_COUNT; ++p)
                DrawPage(painter, samples, p, period, (p % columns) * PlotPanelWidth, (p / columns) * PlotPanelHeight);
        }
    }
    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    const char* format = kind == Picture::Png ? "PNG" : "JPEG";
    // Bars are sharp edges: JPEG at its best quality keeps them readable.
    if (!image.save(&out, format, kind == Picture::Png ? -1 : 95))
        throw Error(std::string("impossible de coder l'image ") + format);
    return encoded.toStdString();
}

}  // namespace tool
