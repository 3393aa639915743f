#include "imageadjust.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

namespace {
using Table = std::array<uint8_t, 256>;

int Limit(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

// std::lround limited to 0 ... 255, without a library call per channel.
inline uint8_t Byte(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    const int whole = int(v);
    return uint8_t(v - whole >= 0.5 ? whole + 1 : whole);
}

// The format the adjustments work in: 32-bit pixels readable as QRgb.
QImage::Format WorkFormat(const QImage& image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

QImage Source(const QImage& image)
{
    const QImage::Format f = WorkFormat(image);
    return image.format() == f ? image : image.convertToFormat(f);
}

// The result's picture: the caller's spare one when it fits and is not shared.
QImage Output(const QImage& src, QImage&& reuse)
{
    if (reuse.isDetached() && reuse.size() == src.size() && reuse.format() == src.format())
        return std::move(reuse);
    return QImage(src.size(), src.format());
}

// Rows read and written through plain pointers taken once: scanLine() on
// the helper threads would run QImage's detach bookkeeping on each of them.
struct Rows {
    uchar* bits;
    qsizetype stride;
    QRgb* operator[](int y) const { return reinterpret_cast<QRgb*>(bits + y * stride); }
};
Rows ReadRows(const QImage& image) { return {const_cast<uchar*>(image.constBits()), image.bytesPerLine()}; }
Rows WriteRows(QImage& image) { return {image.bits(), image.bytesPerLine()}; }

// Runs body(firstRow, endRow) over bands of rows, on helper threads for large pictures.
template <typename Body>
void ForRows(int height, qint64 pixels, const Body& body)
{
    const unsigned cores = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    const int bands = pixels < 512 * 512 ? 1 : int(std::min<unsigned>(cores, unsigned(height)));
    if (bands <= 1) {
        body(0, height);
        return;
    }
    std::vector<std::thread> workers;
    const int step = (height + bands - 1) / bands;
    for (int y = step; y < height; y += step)
        workers.emplace_back([&body, y, end = std::min(height, y + step)] { body(y, end); });
    body(0, std::min(height, step));
    for (std::thread& t : workers)
        t.join();
}

QImage ApplyTables(const QImage& image, const Table& r, const Table& g, const Table& b, QImage&& reuse)
{
    const QImage src = Source(image);
    QImage out = Output(src, std::move(reuse));
    if (out.isNull())
        return out;
    const int w = src.width();
    const Rows in = ReadRows(src), to = WriteRows(out);
    ForRows(src.height(), qint64(w) * src.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const QRgb* s = in[y];
            QRgb* d = to[y];
            for (int x = 0; x < w; ++x) {
                const QRgb p = s[x];
                d[x] = (p & 0xFF000000u) | (QRgb(r[(p >> 16) & 0xFF]) << 16) | (QRgb(g[(p >> 8) & 0xFF]) << 8) |
                       b[p & 0xFF];
            }
        }
    });
    return out;
}

Table ShiftTable(int amount)
{
    const int shift = int(std::lround(Limit(amount, -100, 100) * 2.55));
    Table t{};
    for (int v = 0; v < 256; ++v)
        t[v] = uint8_t(Limit(v + shift, 0, 255));
    return t;
}

Table ContrastTable(int amount)
{
    const double c = Limit(amount, -100, 100) * 2.55;
    const double factor = 259 * (c + 255) / (255 * (259 - c));
    Table t{};
    for (int v = 0; v < 256; ++v)
        t[v] = Byte(128 + factor * (v - 128));
    return t;
}

// RGB (0..1) to hue (0..360), saturation and lightness (0..1), and back.
inline void ToHsl(double r, double g, double b, double& h, double& s, double& l)
{
    const double mx = std::max(std::max(r, g), b), mn = std::min(std::min(r, g), b);
    l = (mx + mn) / 2;
    const double d = mx - mn;
    if (d <= 0) {
        h = s = 0;
        return;
    }
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h *= 60;
}

// One channel of HSL back to RGB: the level between p and q at hue t
// (in turns), chosen by index rather than by jumps: photos mix hue sectors
// pixel by pixel, and mispredicted jumps cost more than working out both
// blends.
inline double HueLevel(double p, double q, double t)
{
    t = t < 0 ? t + 1 : t;
    t = t > 1 ? t - 1 : t;
    const double rising = p + (q - p) * 6 * t;
    const double falling = p + (q - p) * (2.0 / 3 - t) * 6;
    const double pick[4] = {rising, q, falling, p};
    return pick[int(t >= 1.0 / 6) + int(t >= 0.5) + int(t >= 2.0 / 3)];
}

// fmod(x, 360) for 0 <= x < 1080; both subtractions are exact.
inline double Wrap360(double x) { return x >= 720 ? x - 720 : x >= 360 ? x - 360 : x; }

// Each channel of a pixel mixed with the sum of its 3 x 3 neighbourhood:
// v + k (v - sum / 9) (k < 0 softens). Large pictures look the result up in
// a table over (v, sum) built with the same arithmetic.
class NeighbourMix {
public:
    static constexpr int Sums = 9 * 255 + 1;
    NeighbourMix(double k, bool tabled) : k_(k)
    {
        if (!tabled)
            return;
        table_.resize(size_t(256) * Sums);
        for (int v = 0; v < 256; ++v)
            for (int sum = 0; sum < Sums; ++sum)
                table_[size_t(v) * Sums + sum] = Compute(v, sum);
    }
    uint8_t operator()(int v, int sum) const
    {
        return table_.empty() ? Compute(v, sum) : table_[size_t(v) * Sums + sum];
    }

private:
    uint8_t Compute(int v, int sum) const { return Byte(double(v) + k_ * (double(v) - sum / 9.0)); }
    double k_;
    std::vector<uint8_t> table_;
};

// One row of a 3 x 3 neighbourhood filter from the rows above, at and below
// (the caller repeats edge rows; edge columns repeat here). Red and blue
// are summed side by side in one word: their sums stay below 2^16.
void FilterRow(const QRgb* up, const QRgb* mid, const QRgb* down, QRgb* out, int w, const NeighbourMix& mix,
               uint32_t* colRB, uint32_t* colG)
{
    for (int x = 0; x < w; ++x) {
        colRB[x] = (up[x] & 0xFF00FFu) + (mid[x] & 0xFF00FFu) + (down[x] & 0xFF00FFu);
        colG[x] = ((up[x] >> 8) & 0xFF) + ((mid[x] >> 8) & 0xFF) + ((down[x] >> 8) & 0xFF);
    }
    for (int x = 0; x < w; ++x) {
        const int xl = x > 0 ? x - 1 : 0, xr = x < w - 1 ? x + 1 : w - 1;
        const uint32_t rb = colRB[xl] + colRB[x] + colRB[xr];
        const uint32_t g = colG[xl] + colG[x] + colG[xr];
        const QRgb p = mid[x];
        out[x] = (p & 0xFF000000u) | (QRgb(mix(int((p >> 16) & 0xFF), int(rb >> 16))) << 16) |
                 (QRgb(mix(int((p >> 8) & 0xFF), int(g))) << 8) | mix(int(p & 0xFF), int(rb & 0xFFFF));
    }
}

constexpr qint64 TablePixels = 1 << 20; // below this a table costs more than it saves

// Sharpen factor 2 (s - 1) / 9 and soften factor (s - 1) / 9, as mixes.
double SharpenFactor(int s) { return 2.0 * (s - 1) / 9; }
double SoftenFactor(int s) { return -(double(s - 1) / 9); }

// One or two neighbourhood filters one after the other; the second works
// from a ring of three rows of the first's result instead of a whole picture.
QImage Neighbourhood(const QImage& image, const NeighbourMix* first, const NeighbourMix* second, QImage&& reuse)
{
    const QImage src = Source(image);
    QImage out = Output(src, std::move(reuse));
    if (out.isNull())
        return out;
    const int w = src.width(), h = src.height();
    const Rows in = ReadRows(src), to = WriteRows(out);
    auto row = [h](int y) { return std::clamp(y, 0, h - 1); };
    ForRows(h, qint64(w) * h, [&](int y0, int y1) {
        std::vector<uint32_t> colRB(w), colG(w);
        if (!second) {
            for (int y = y0; y < y1; ++y)
                FilterRow(in[row(y - 1)], in[y], in[row(y + 1)], to[y], w, *first, colRB.data(), colG.data());
            return;
        }
        std::vector<QRgb> ring(size_t(3) * w);
        int ringRow[3] = {-1, -1, -1};
        auto firstPass = [&](int j) -> const QRgb* {
            j = row(j);
            QRgb* slot = ring.data() + size_t(j % 3) * w;
            if (ringRow[j % 3] != j) {
                FilterRow(in[row(j - 1)], in[j], in[row(j + 1)], slot, w, *first, colRB.data(), colG.data());
                ringRow[j % 3] = j;
            }
            return slot;
        };
        for (int y = y0; y < y1; ++y) {
            const QRgb* up = firstPass(y - 1);
            const QRgb* mid = firstPass(y);
            const QRgb* down = firstPass(y + 1);
            FilterRow(up, mid, down, to[y], w, *second, colRB.data(), colG.data());
        }
    });
    return out;
}
} // namespace

QImage AdjustColourBalance(const QImage& image, int red, int green, int blue, QImage reuse)
{
    if (image.isNull() || (red == 0 && green == 0 && blue == 0))
        return image;
    return ApplyTables(image, ShiftTable(red), ShiftTable(green), ShiftTable(blue), std::move(reuse));
}

QImage AdjustHueSatLight(const QImage& image, int hue, int saturation, int lightness, QImage reuse)
{
    if (image.isNull() || (hue == 0 && saturation == 0 && lightness == 0))
        return image;
    const double turn = Limit(hue, -100, 100) * 1.8;
    const double satScale = 1 + Limit(saturation, -100, 100) / 100.0;
    const double light = Limit(lightness, -100, 100) / 100.0;
    std::array<double, 256> unit{};
    for (int v = 0; v < 256; ++v)
        unit[v] = v / 255.0;
    // Saturation and lightness depend only on a pixel's largest and smallest
    // channel: the two levels HSL to RGB blends between (p and q) come from
    // a table over that pair, worked out with the same arithmetic as per
    // pixel. A grey pixel (or no saturation left) gives p = q = lightness,
    // which every branch of HueLevel returns unchanged.
    struct Levels {
        double p, q;
    };
    std::vector<Levels> levels(256 * 256);
    for (int hi = 0; hi < 256; ++hi)
        for (int lo = 0; lo <= hi; ++lo) {
            const double mx = unit[hi], mn = unit[lo];
            double h, s, l;
            ToHsl(mx, mn, mn, h, s, l);
            s = std::clamp(s * satScale, 0.0, 1.0);
            l = light >= 0 ? l + (1 - l) * light : l * (1 + light);
            Levels& e = levels[size_t(hi) * 256 + lo];
            if (s <= 0) {
                e = {l, l};
            } else {
                e.q = l < 0.5 ? l * (1 + s) : l + s - l * s;
                e.p = 2 * l - e.q;
            }
        }
    const QImage src = Source(image);
    QImage out = Output(src, std::move(reuse));
    if (out.isNull())
        return out;
    const int w = src.width();
    const Rows in = ReadRows(src), to = WriteRows(out);
    ForRows(src.height(), qint64(w) * src.height(), [&](int y0, int y1) {
        // Photos repeat colours: each band keeps the last colour seen at each
        // of 2^18 places (fewer for small bands), keyed by the whole colour,
        // and works out only new ones.
        const int bits = qint64(w) * (y1 - y0) >= (1 << 18) ? 18 : 14;
        const uint32_t mask = (1u << bits) - 1;
        std::vector<uint64_t> seen(size_t(1) << bits, ~uint64_t(0));
        for (int y = y0; y < y1; ++y) {
            const QRgb* sp = in[y];
            QRgb* d = to[y];
            for (int x = 0; x < w; ++x) {
                const QRgb px = sp[x];
                const uint32_t colour = px & 0xFFFFFFu;
                uint64_t& slot = seen[(colour ^ (colour >> 11) ^ (colour >> 19)) & mask];
                if (uint32_t(slot >> 32) == colour) {
                    d[x] = (px & 0xFF000000u) | uint32_t(slot);
                    continue;
                }
                const int R = qRed(px), G = qGreen(px), B = qBlue(px);
                const int hi = std::max(std::max(R, G), B), lo = std::min(std::min(R, G), B);
                const Levels e = levels[size_t(hi) * 256 + lo];
                double t = 0;
                if (hi != lo) {
                    // The hue as ToHsl works it out, wrapped as fmod would.
                    const double r = unit[R], g = unit[G], b = unit[B];
                    const double span = unit[hi] - unit[lo];
                    double h;
                    if (R == hi)
                        h = (g - b) / span + (g < b ? 6 : 0);
                    else if (G == hi)
                        h = (b - r) / span + 2;
                    else
                        h = (r - g) / span + 4;
                    h *= 60;
                    t = Wrap360(h + turn + 360) / 360;
                }
                const uint32_t result = (QRgb(Byte(HueLevel(e.p, e.q, t + 1.0 / 3) * 255)) << 16) |
                                        (QRgb(Byte(HueLevel(e.p, e.q, t) * 255)) << 8) |
                                        Byte(HueLevel(e.p, e.q, t - 1.0 / 3) * 255);
                slot = (uint64_t(colour) << 32) | result;
                d[x] = (px & 0xFF000000u) | result;
            }
        }
    });
    return out;
}

QImage AdjustBrightness(const QImage& image, int amount)
{
    return AdjustBrightnessContrast(image, amount, 0);
}

QImage AdjustContrast(const QImage& image, int amount)
{
    return AdjustBrightnessContrast(image, 0, amount);
}

QImage AdjustBrightnessContrast(const QImage& image, int brightness, int contrast, QImage reuse)
{
    if (image.isNull() || (brightness == 0 && contrast == 0))
        return image;
    const Table shift = ShiftTable(brightness);
    const Table spread = contrast == 0 ? ShiftTable(0) : ContrastTable(contrast);
    Table t{};
    for (int v = 0; v < 256; ++v)
        t[v] = spread[shift[v]];
    return ApplyTables(image, t, t, t, std::move(reuse));
}

QImage SharpenImage(const QImage& image, int strength)
{
    return SharpenSoften(image, strength, 1);
}

QImage SoftenImage(const QImage& image, int strength)
{
    return SharpenSoften(image, 1, strength);
}

QImage SharpenSoften(const QImage& image, int sharpen, int soften, QImage reuse)
{
    const int sh = Limit(sharpen, 1, 10), so = Limit(soften, 1, 10);
    if (image.isNull() || (sh == 1 && so == 1))
        return image;
    const bool tabled = qint64(image.width()) * image.height() >= TablePixels;
    const NeighbourMix sharp(SharpenFactor(sh), tabled && sh > 1);
    const NeighbourMix soft(SoftenFactor(so), tabled && so > 1);
    if (sh == 1)
        return Neighbourhood(image, &soft, nullptr, std::move(reuse));
    if (so == 1)
        return Neighbourhood(image, &sharp, nullptr, std::move(reuse));
    return Neighbourhood(image, &sharp, &soft, std::move(reuse));
}

QFont FontAtScreenScale(QFont font, double pointSize, double dpi)
{
    font.setPixelSize(std::max(1, int(std::lround(pointSize * dpi / 72.0))));
    return font;
}

QImage DrawTextOnImage(const QImage& image, QPoint topLeft, const QString& text, const QFont& font,
                       const QColor& colour)
{
    if (image.isNull() || text.isEmpty())
        return image;
    QImage out = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                         image.format() == QImage::Format_ARGB32_Premultiplied
                     ? image.copy()
                     : image.convertToFormat(WorkFormat(image));
    QPainter p(&out);
    p.setFont(font);
    p.setPen(colour);
    const QFontMetrics fm(font, &out);
    p.drawText(topLeft + QPoint(0, fm.ascent()), text);
    return out;
}
