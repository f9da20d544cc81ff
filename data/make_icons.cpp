// Writes the desktop icons from icon 100, the one the program itself shows, so
// that the menu's icon can never drift from the window's:
//   make_icons OUTDIR NAME SIZE...  ->  OUTDIR/<SIZE>x<SIZE>/apps/NAME.png for each
//                                      SIZE, and OUTDIR/scalable/apps/NAME.svg
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

#include "resources.h"

namespace {

// Pixel art: blow it up by whole pixels, then smooth down to the size asked,
// so big icons stay sharp and small ones keep every colour's share.
QImage Scaled(const QImage& icon, int size)
{
    const int whole = (size + icon.width() - 1) / icon.width();
    const QImage big = icon.scaled(icon.size() * whole, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (big.width() == size)
        return big;
    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One rectangle per run of equal pixels in a row; transparent pixels stay out.
QString Svg(const QImage& icon)
{
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << icon.width() << "\" height=\"" << icon.height()
        << "\" viewBox=\"0 0 " << icon.width() << ' ' << icon.height() << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width();) {
            const QRgb pixel = icon.pixel(x, y);
            int end = x + 1;
            while (end < icon.width() && icon.pixel(end, y) == pixel)
                ++end;
            if (qAlpha(pixel) != 0)
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\""
                    << QColor(pixel).name() << "\"/>\n";
            x = end;
        }
    }
    out << "</svg>\n";
    return svg;
}

bool Fail(const QString& what)
{
    std::fprintf(stderr, "make_icons: %s\n", qPrintable(what));
    return false;
}

bool Write(const QString& dir, const QString& name, const QList<int>& sizes, const QImage& icon)
{
    for (const int size : sizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
        if (!QDir().mkpath(folder) || !Scaled(icon, size).save(folder + '/' + name + ".png", "PNG"))
            return Fail("cannot write " + folder + '/' + name + ".png");
    }
    const QString folder = dir + "/scalable/apps";
    QFile svg(folder + '/' + name + ".svg");
    if (!QDir().mkpath(folder) || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail("cannot write " + svg.fileName());
    svg.write(Svg(icon).toUtf8());
    return svg.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    QList<int> sizes;
    for (int i = 3; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty() || std::any_of(sizes.begin(), sizes.end(), [](int size) { return size <= 0; })) {
        std::fprintf(stderr, "usage: make_icons OUTDIR NAME SIZE...\n");
        return 2;
    }
    const QImage icon = QImage(MainIconXpm).convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull()) {
        Fail("icon 100 does not parse");
        return 1;
    }
    return Write(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), sizes, icon) ? 0 : 1;
}
