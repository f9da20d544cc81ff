#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "plot/plot.h"

using namespace tool;

namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Gray = qRgb(128, 128, 128);

QImage Decode(const std::string& png)
{
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

// What is wrong with the bar of `sample` in the panel at (left, top), for
// a level and fill colour; empty when it is drawn as the editor draws it.
std::string BarProblem(const QImage& image, int left, int top, int sample, int level, QRgb fill)
{
    const int x0 = left + PlotMargin + sample * PlotColumn;
    const int base = top + PlotBase;
    for (int x = x0; x < x0 + PlotColumn; ++x) {
        const bool inner = x > x0 && x < x0 + PlotColumn - 1;
        auto expect = [&](int y, QRgb want) -> std::string {
            if (image.pixel(x, y) == want)
                return "";
            return "sample " + std::to_string(sample) + ": pixel (" + std::to_string(x) + "," + std::to_string(y) +
                   ") is " + QColor(image.pixel(x, y)).name().toStdString();
        };
        std::string p = expect(base + 2, inner ? Black : White);  // the underline
        if (p.empty())
            p = expect(base + 1, White);
        if (p.empty())
            p = expect(base - level - 1, White);
        if (p.empty() && level > 0)
            p = expect(base - level, Black);
        for (int y = base - level + 1; p.empty() && y <= base; ++y)
            p = expect(y, inner ? fill : (y < base ? Black : White));
        if (!p.empty())
            return p;
    }
    return "";
}

TEST(Plot, OnePageInTheEditorsColours)
{
    Samples samples{};
    samples[2 * PAGE_SIZE + 10] = 100;   // before the period: gray
    samples[2 * PAGE_SIZE + 191] = 1;
    samples[2 * PAGE_SIZE + 192] = 255;  // the period: blue
    samples[2 * PAGE_SIZE + 255] = 37;
    samples[3 * PAGE_SIZE + 20] = 200;   // another page: not shown
    const QImage image = Decode(PlotImage(samples, 2, 64));
    ASSERT_EQ(image.size(), QSize(PlotPanelWidth, PlotPanelHeight));
    for (const auto& [sample, level, fill] :
         {std::tuple{10, 100, Gray}, {191, 1, Gray}, {192, 255, Blue}, {255, 37, Blue}, {0, 0, Gray}, {20, 0, Gray}})
        EXPECT_EQ(BarProblem(image, 0, 0, sample, level, fill), "");
    // The page's number is written above its bars.
    int ink = 0;
    for (int y = 0; y < PlotTitle; ++y)
        for (int x = 0; x < 80; ++x)
            ink += image.pixel(x, y) != White;
    EXPECT_GT(ink, 20);
    EXPECT_THROW(PlotImage(samples, 2, 8), Error);  // not a signal type's period
}

TEST(Plot, AllPagesInAGrid)
{
    Samples samples{};
    for (int p = 0; p < PAGE_COUNT; ++p)
        samples[static_cast<size_t>(p * PAGE_SIZE + 30 + p)] = static_cast<uint8_t>(20 * p + 10);
    const QImage image = Decode(PlotImage(samples, std::nullopt, 256));
    ASSERT_EQ(image.size(), QSize(2 * PlotPanelWidth, 4 * PlotPanelHeight));
    for (int p = 0; p < PAGE_COUNT; ++p) {
        SCOPED_TRACE(p);
        const int left = (p % 2) * PlotPanelWidth;
        const int top = (p / 2) * PlotPanelHeight;
        EXPECT_EQ(BarProblem(image, left, top, 30 + p, 20 * p + 10, Blue), "");
        EXPECT_EQ(BarProblem(image, left, top, 29, 0, Blue), "");
    }
    // Each panel's title is its own: no two pages carry the same number.
    std::vector<QImage> titles;
    for (int p = 0; p < PAGE_COUNT; ++p)
        titles.push_back(image.copy((p % 2) * PlotPanelWidth, (p / 2) * PlotPanelHeight, 100, PlotTitle));
    for (int p = 0; p < PAGE_COUNT; ++p)
        for (int q = p + 1; q < PAGE_COUNT; ++q)
            EXPECT_NE(titles[static_cast<size_t>(p)], titles[static_cast<size_t>(q)]) << p << " " << q;
}

}  // namespace
