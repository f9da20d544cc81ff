/*
 * Draws pages of samples, or the harmonics of one page, as bars on an RGB pixel buffer and encodes
 * that buffer as PNG or JPEG bytes. PlotImage and PlotSpectrumImage each size a Canvas, paint it
 * through Fill and DrawText, then hand it to EncodePng or EncodeJpeg. Later fills cover earlier
 * ones, so the order of drawing matters. The encoders read the canvas row by row and call their
 * libraries through tables of function pointers, loaded on first use and kept for the rest of the
 * process.
 */
#include "plot/plot.h"
#include "image/waves.h"

// libjpeg's header needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <dlfcn.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "text/names.h"

namespace tool {

namespace {

// The editor's colours.
using Colour = TBarColour;
// The editor's window background.
constexpr Colour Background{255, 255, 255};

// 8-bit RGB pixels, row after row.
class Canvas {
public:
    Canvas(int width, int height)
        : Width(width), Height(height), Pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    {
        // The vector starts zeroed, which would be black, so the background has to be painted
        // before anything else.
        Fill(0, 0, width, height, Background);
    }

    // right and bottom are exclusive: a rectangle from left 3 to right 5 covers columns 3 and 4.
    void Fill(const TBarRect& r, Colour c) { Fill(r.left, r.top, r.right - r.left, r.bottom - r.top, c); }

    // The part of the rectangle inside the canvas.
    void Fill(int x, int y, int w, int h, Colour c)
    {
        // Clipping lets callers draw partly outside: x = -2 with w = 5 paints columns 0 to 2. A
        // rectangle wholly outside, or of zero or negative size, leaves an empty range and the
        // loops do nothing.
        const int left = std::max(x, 0), right = std::min(x + w, Width);
        const int top = std::max(y, 0), bottom = std::min(y + h, Height);
        for (int row = top; row < bottom; ++row) {
            uint8_t* p = Row(row) + static_cast<ptrdiff_t>(left) * 3;
            for (int col = left; col < right; ++col, p += 3) {
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
        }
    }

    // The first byte of row y, which must be from 0 to Height - 1. Rows follow each other without
    // padding, and the encoders pass these pointers straight to libpng and libjpeg.
    uint8_t* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width) * 3; }
    const int Width, Height;

private:
    std::vector<uint8_t> Pixels;
};

// The page titles' letters, 5 dots wide, 7 above the base line and 2 below,
// each dot drawn 2 × 2 pixels: only what "Page 0" to "Page 7" needs, so
// that no font has to be found and loaded.
constexpr int GlyphWidth = 5, GlyphRows = 9, Dot = 2;
// Rows run from top to bottom, '#' being a painted dot. DrawText searches by Letter, so a new
// title or label needs its letters added to the table: one that is missing leaves a blank of
// normal width.
struct Glyph {
    char Letter;
    const char* Rows[GlyphRows];
};
constexpr Glyph Glyphs[] = {
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#....", ".....", "....."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###.", ".....", "....."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####", ".....", "....."}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###.", ".....", "....."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", ".....", "....."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###.", ".....", "....."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###.", ".....", "....."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#...", ".....", "....."}},
    // The spectrum's axes: dB, dBFS, harmonique, their numbers and signs.
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###.", ".....", "....."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##..", ".....", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", ".....", ".....", "....."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", ".....", "....."}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.", ".....", "....."}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#....", ".....", "....."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####.", ".....", "....."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", ".....", "....."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", ".....", "....."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {'q', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", ".....", "....."}},
};

// A letter advances 12 pixels, and the gap after the last is taken off: "dB" is 2 × 12 - 2 = 22
// wide. Meant for text without spaces, since DrawText advances only 6 pixels for a space.
int TextWidth(const std::string& text)
{
    return static_cast<int>(text.size()) * (GlyphWidth + 1) * Dot - Dot;
}

// Left-aligned, centred in a band `height` high from `top`.
void DrawText(Canvas& canvas, const std::string& text, int left, int top, int height, Colour c)
{
    int x = left;
    // A glyph cell is 18 pixels high, including the two rows below the base line, so a band of 20
    // leaves 1 pixel above it and a band of 24 leaves 3.
    const int y = top + (height - GlyphRows * Dot) / 2;
    for (const char letter : text) {
        if (letter == ' ') {
            x += 3 * Dot;
            continue;
        }
        for (const Glyph& g : Glyphs) {
            if (g.Letter != letter)
                continue;
            for (int row = 0; row < GlyphRows; ++row)
                for (int col = 0; col < GlyphWidth; ++col)
                    if (g.Rows[row][col] == '#')
                        canvas.Fill(x + col * Dot, y + row * Dot, Dot, Dot, c);
        }
        x += (GlyphWidth + 1) * Dot;
    }
}

// Draws one page's panel with its top left corner at (left, top). The page indexes samples
// directly and must be a valid page number; samples from xfirst on get the period's colour, those
// before it the outside colour.
void DrawPage(Canvas& canvas, const Samples& samples, int page, int xfirst, int left, int top)
{
    DrawText(canvas, "Page " + std::to_string(page), left + PlotMargin, top, PlotTitle, EDGE_COLOUR);
    const int base = top + PlotBase;
    for (int s = 0; s < PAGE_SIZE; ++s) {
        const int v = samples[static_cast<size_t>(page * PAGE_SIZE + s)];
        const int x = left + PlotMargin + s * PlotColumn;
        // As the view draws a bar: the edge in black, its inside covered
        // by the fill, which reaches the base line.
        canvas.Fill(BarEdge(x, base, v, PlotColumn), EDGE_COLOUR);
        canvas.Fill(BarFill(x, base, v, PlotColumn), s < xfirst ? OUTSIDE_COLOUR : PERIOD_COLOUR);
        canvas.Fill(Underline(x, base, PlotColumn), EDGE_COLOUR);
    }
}

// libpng and libjpeg are opened by the first plot, not linked: loading
// them (and zlib under libpng) on every call of the tool was a tenth of a
// call's start-up. Each table holds the functions a plot calls, by the
// names and types of the library's own header.
#define ZANDREL_TEXT(x) #x
// The extra level makes the preprocessor expand x before # turns it into text. Using ZANDREL_TEXT
// directly would put the name JPEG_LIB_VERSION into the library's file name instead of its number.
#define ZANDREL_NUMBER(x) ZANDREL_TEXT(x)
// The list is expanded twice, once to declare the table's members and once to look them up, so a
// function added here is both declared and loaded.
#define ZANDREL_PNG_FUNCTIONS(F)                                                                                     \
    F(png_create_write_struct)                                                                                       \
    F(png_create_info_struct) F(png_destroy_write_struct) F(png_set_longjmp_fn) F(png_set_write_fn) F(png_get_io_ptr) \
    F(png_set_IHDR) F(png_set_filter) F(png_write_info) F(png_write_row) F(png_write_end)
#define ZANDREL_JPEG_FUNCTIONS(F)                                                                                    \
    F(jpeg_std_error)                                                                                                \
    F(jpeg_CreateCompress) F(jpeg_destroy_compress) F(jpeg_mem_dest) F(jpeg_set_defaults) F(jpeg_set_quality)        \
    F(jpeg_start_compress) F(jpeg_write_scanlines) F(jpeg_finish_compress)
// decltype does not evaluate its operand, so the member gets the header's exact type without the
// program having to link against the function.
#define ZANDREL_MEMBER(name) decltype(&::name) name = nullptr;
// Relies on locals called found, library and table where it is expanded. Once one name is missing,
// && skips the remaining lookups and found stays false.
#define ZANDREL_FIND(name) found = found && Find(library, #name, table.name);

struct PngLibrary {
    ZANDREL_PNG_FUNCTIONS(ZANDREL_MEMBER)
};
struct JpegLibrary {
    ZANDREL_JPEG_FUNCTIONS(ZANDREL_MEMBER)
};

template <class Function>
bool Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library of the release the tool was built against (its soname), or
// the error of a plot without it.
const PngLibrary& Png()
{
    // The static runs the loading once and keeps its outcome, a failure included: later calls
    // throw again without another attempt. The handle is not closed, because the table's pointers
    // are valid only while the library stays loaded.
    static const std::optional<PngLibrary> png = []() -> std::optional<PngLibrary> {
        void* library = dlopen("libpng" ZANDREL_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so." ZANDREL_NUMBER(PNG_LIBPNG_VER_SONUM),
                               RTLD_NOW | RTLD_LOCAL);
        PngLibrary table;
        bool found = library != nullptr;
        if (found) {
            ZANDREL_PNG_FUNCTIONS(ZANDREL_FIND)
        }
        return found ? std::optional(table) : std::nullopt;
    }();
    if (!png)
        throw Error("impossible de coder l'image PNG");
    return *png;
}

const JpegLibrary& Jpeg()
{
    static const std::optional<JpegLibrary> jpeg = []() -> std::optional<JpegLibrary> {
        // The name carries the header's JPEG_LIB_VERSION because EncodeJpeg shares
        // jpeg_compress_struct with the library: both sides must agree on its layout.
        void* library = dlopen("libjpeg.so." ZANDREL_NUMBER(JPEG_LIB_VERSION), RTLD_NOW | RTLD_LOCAL);
        JpegLibrary table;
        bool found = library != nullptr;
        if (found) {
            ZANDREL_JPEG_FUNCTIONS(ZANDREL_FIND)
        }
        return found ? std::optional(table) : std::nullopt;
    }();
    if (!jpeg)
        throw Error("impossible de coder l'image JPEG");
    return *jpeg;
}

std::string EncodePng(Canvas& canvas)
{
    const PngLibrary& lib = Png();
    std::string bytes;
    png_structp png = lib.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? lib.png_create_info_struct(png) : nullptr;
    // info is also null when png is, so one test covers both failures. png_destroy_write_struct
    // accepts a null png and otherwise releases the one that was made.
    if (!info) {
        lib.png_destroy_write_struct(&png, nullptr);
        throw Error("impossible de coder l'image PNG");
    }
    // libpng reports its errors by longjmp: nothing here needs unwinding.
    if (setjmp(*lib.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        lib.png_destroy_write_struct(&png, &info);
        throw Error("impossible de coder l'image PNG");
    }
    lib.png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t length) {
            // A lambda used as a C callback cannot capture, so it gets the string back from the io
            // pointer set here and the table from another call to Png().
            static_cast<std::string*>(Png().png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    // 8 bits and RGB match the canvas's three bytes a pixel; another colour type or depth would
    // make libpng read the rows with the wrong length.
    lib.png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.Width), static_cast<png_uint_32>(canvas.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rows of a plot are runs of a few colours: one cheap filter packs them
    // as well as trying every filter on every row.
    lib.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    lib.png_write_info(png, info);
    for (int y = 0; y < canvas.Height; ++y)
        lib.png_write_row(png, canvas.Row(y));
    // Writes out the compressed data still pending and the closing chunk; bytes is not a complete
    // PNG before this.
    lib.png_write_end(png, nullptr);
    lib.png_destroy_write_struct(&png, &info);
    return bytes;
}

// libjpeg reports its errors through error_exit, which must not return.
struct JpegError {
    // Must stay the first member: libjpeg hands back only a pointer to the manager, and error_exit
    // casts it to the JpegError around it to reach Jump.
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

std::string EncodeJpeg(Canvas& canvas)
{
    const JpegLibrary& lib = Jpeg();
    jpeg_compress_struct jpeg{};
    JpegError error{};
    // jpeg_std_error fills in every handler, so error_exit can only be replaced after it. Both
    // steps precede jpeg_CreateCompress, which may already report an error.
    jpeg.err = lib.jpeg_std_error(&error.Manager);
    error.Manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->Jump, 1); };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.Jump)) {
        lib.jpeg_destroy_compress(&jpeg);
        std::free(buffer);
        throw Error("impossible de coder l'image JPEG");
    }
    // jpeg_create_compress is a macro over this function and cannot be looked up by name. The
    // version and size let the library refuse a structure laid out differently from its own.
    lib.jpeg_CreateCompress(&jpeg, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    lib.jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = static_cast<JDIMENSION>(canvas.Width);
    jpeg.image_height = static_cast<JDIMENSION>(canvas.Height);
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
    // jpeg_set_quality comes after.
    lib.jpeg_set_defaults(&jpeg);
    // Bars are sharp edges: JPEG at its best quality keeps them readable.
    lib.jpeg_set_quality(&jpeg, 95, TRUE);
    lib.jpeg_start_compress(&jpeg, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, which is what moves the loop on.
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPROW row = canvas.Row(static_cast<int>(jpeg.next_scanline));
        lib.jpeg_write_scanlines(&jpeg, &row, 1);
    }
    lib.jpeg_finish_compress(&jpeg);
    lib.jpeg_destroy_compress(&jpeg);
    // buffer and size are final only after jpeg_finish_compress. The library allocates this memory
    // with malloc and jpeg_destroy_compress does not release it, so it is copied and then freed
    // here.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

constexpr int DbPixels = SpectrumDbPixels, DbRange = SpectrumDbRange;
constexpr int AxisLeft = SpectrumAxisLeft, AxisTop = SpectrumAxisTop, AxisWidth = SpectrumAxisWidth;
constexpr int AxisHeight = DbPixels * DbRange;
constexpr int LabelBand = 24;
constexpr Colour Grid{225, 225, 225};

}  // namespace

std::string PlotSpectrumImage(int page, const std::vector<double>& db, bool fullScale, Picture kind)
{
    // At least one slot, so that an empty db does not divide by zero below; it gives axes with a
    // single numbered place and no bar.
    const int count = std::max<int>(1, static_cast<int>(db.size()));
    // The top of the scale: 0 dB, or above it in steps of 10 for
    // harmonics louder than the reference.
    double loudest = 0;
    for (const double d : db) {
        if (std::isfinite(d))
            loudest = std::max(loudest, d);
    }
    // Rounds up to a multiple of 10: 12.3 dB gives 20. The small subtraction keeps rounding noise
    // from adding a step, so 10.000000001 still gives 10.
    const int top = static_cast<int>(std::ceil(loudest / 10 - 1e-9)) * 10;
    Canvas canvas(AxisLeft + AxisWidth + PlotMargin * 3, AxisTop + AxisHeight + 3 * LabelBand);
    DrawText(canvas, "Page " + std::to_string(page), PlotMargin, 0, PlotTitle, EDGE_COLOUR);
    const std::string unit = fullScale ? "dBFS" : "dB";
    DrawText(canvas, unit, AxisLeft - 8 - TextWidth(unit), PlotTitle, PlotTitle, EDGE_COLOUR);
    const auto yOf = [&](double d) {
        // Rows grow downwards from the top of the scale: 40 dB below top is 120 pixels down, at y
        // = 180.
        return AxisTop + static_cast<int>(std::lround((top - d) * DbPixels));
    };
    for (int d = top; d >= top - DbRange; d -= 10) {
        const int y = yOf(d);
        canvas.Fill(AxisLeft, y, AxisWidth, 1, Grid);
        canvas.Fill(AxisLeft - 5, y, 5, 1, EDGE_COLOUR);
        // Every second line gets a number, counted from top and not from 0: with top at 10 the
        // labels are +10, -10, -30 and so on to -90.
        if ((top - d) % 20 == 0) {
            std::string label = std::to_string(d);
            if (d > 0)
                label.insert(0, 1, '+');
            DrawText(canvas, label, AxisLeft - 8 - TextWidth(label), y - PlotTitle / 2, PlotTitle, EDGE_COLOUR);
        }
    }
    const int slot = AxisWidth / count;
    // A bar takes two thirds of its slot: 16 harmonics give slots of 32 and bars of 21 pixels, 128
    // give slots of 4 and bars of 2. Beyond 512 harmonics the slot would be 0, so the count has to
    // stay within the axis width.
    const int width = std::max(1, slot * 2 / 3);
    const int bottom = AxisTop + AxisHeight;
    // Numbers under the first harmonic and every eighth of the way.
    const int every = count <= 16 ? 1 : count / 8;
    for (int i = 0; i < count; ++i) {
        const int x = AxisLeft + i * slot + (slot - width) / 2;
        const double d = i < static_cast<int>(db.size()) ? db[static_cast<size_t>(i)] : -INFINITY;
        // Harmonics that are not finite, or at or below the foot of the scale, get no bar but keep
        // their slot and number.
        if (std::isfinite(d) && d > top - DbRange) {
            // d can exceed top only by the tolerance used in rounding top; the limit keeps the bar
            // within the axis.
            const int y = yOf(std::min<double>(d, top));
            canvas.Fill(x, y, width, bottom - y, EDGE_COLOUR);
            // A bar of 1 or 2 pixels has no inside and stays entirely in the edge colour.
            if (width > 2)
                canvas.Fill(x + 1, y + 1, width - 2, bottom - y - 1, PERIOD_COLOUR);
        }
        const int k = i + 1;
        if (k == 1 || k % every == 0) {
            const std::string label = std::to_string(k);
            canvas.Fill(x + width / 2, bottom, 1, 5, EDGE_COLOUR);
            DrawText(canvas, label, x + width / 2 - TextWidth(label) / 2, bottom + 6, LabelBand, EDGE_COLOUR);
        }
    }
    // The axes come last, to lie over the grid: the horizontal one covers the lowest grid line,
    // just under the bars' last row.
    canvas.Fill(AxisLeft - 1, AxisTop, 1, AxisHeight + 1, EDGE_COLOUR);
    canvas.Fill(AxisLeft - 1, bottom, AxisWidth + 1, 1, EDGE_COLOUR);
    const std::string harmonic = "harmonique";
    DrawText(canvas, harmonic, AxisLeft + AxisWidth - TextWidth(harmonic), bottom + 6 + LabelBand, LabelBand,
             EDGE_COLOUR);
    return kind == Picture::Png ? EncodePng(canvas) : EncodeJpeg(canvas);
}

// Only the last extension counts: "a.png.txt" is no picture, and neither is a file named just
// ".png", which has no extension for std::filesystem.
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
    // The lookup both checks the period and supplies xfirst, the sample where the period's colour
    // begins; an unknown period is refused before any canvas is made.
    const SignalType* type = SignalTypeOf(period);
    if (!type)
        throw Error("--period : " + PeriodChoices() + " échantillons, pas " + std::to_string(period));
    const int columns = page ? 1 : PlotGridColumns;
    const int rows = page ? 1 : PAGE_COUNT / PlotGridColumns;
    Canvas canvas(columns * PlotPanelWidth, rows * PlotPanelHeight);
    if (page) {
        DrawPage(canvas, samples, *page, type->xfirst, 0, 0);
    } else {
        // The grid fills row by row: with two columns, page 5 goes to column 1 of row 2, counted
        // from 0.
        for (int p = 0; p < PAGE_COUNT; ++p)
            DrawPage(canvas, samples, p, type->xfirst, (p % columns) * PlotPanelWidth, (p / columns) * PlotPanelHeight);
    }
    return kind == Picture::Png ? EncodePng(canvas) : EncodeJpeg(canvas);
}

}  // namespace tool
