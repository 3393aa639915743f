/*
 * Reference image adjustments used as the yardstick in tests. Colour balance and brightness shift
 * each channel through a 256-entry lookup table, contrast scales each channel about 128 through a
 * table, hue/saturation/lightness converts each pixel to HSL and back, and sharpen/soften blend
 * each channel with its 3 x 3 mean. Every adjusting function works on a 32-bit copy from Working,
 * writes each pixel's RGB and carries alpha over unchanged. Each returns the input itself when it
 * is null or the settings are neutral.
 */
#pragma once
// The adjustments as they were first written, per pixel in double precision
// on one thread: the yardstick that the fast versions must match pixel for
// pixel.

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace reference {
using Table = std::array<uint8_t, 256>;

inline int Limit(int v, int lo, int hi) { return std::clamp(v, lo, hi); }
// Rounds half away from zero before clamping, so 157.5 gives 158 and -3.2 gives 0.
inline uint8_t Byte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// A working copy in a 32-bit format whose pixels can be read and written as QRgb.
// Detached here, once: scanLine() on a shared image would detach from every
// helper thread at the same time.
inline QImage Working(const QImage& image)
{
    QImage out = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    out.bits();
    return out;
}

// Calls body once with the whole range [0, height) on the calling thread, so each row loop below
// runs in a single pass.
inline void ForRows(int height, qint64, const std::function<void(int, int)>& body) { body(0, height); }

inline QImage ApplyTables(const QImage& image, const Table& r, const Table& g, const Table& b)
{
    QImage out = Working(image);
    const int w = out.width();
    ForRows(out.height(), qint64(w) * out.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                line[x] = qRgba(r[qRed(p)], g[qGreen(p)], b[qBlue(p)], qAlpha(p));
            }
        }
    });
    return out;
}

inline Table ShiftTable(int amount)
{
    // Maps -100..100 onto -255..255: amount 40 gives a shift of 102, so 200 becomes 302 and is
    // clamped to 255 on the next line.
    const int shift = int(std::lround(Limit(amount, -100, 100) * 2.55));
    Table t{};
    for (int v = 0; v < 256; ++v)
        t[v] = uint8_t(Limit(v + shift, 0, 255));
    return t;
}

// RGB (0..1) to hue (0..360), saturation and lightness (0..1), and back.
inline void ToHsl(double r, double g, double b, double& h, double& s, double& l)
{
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    const double d = mx - mn;
    // Grey pixels, with all channels equal, have no hue or saturation; returning here also avoids
    // dividing by d = 0.
    if (d <= 0) {
        h = s = 0;
        return;
    }
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // Adding 6 keeps the hue positive when red is largest and blue exceeds green: r=1, g=0, b=0.5
    // gives d=1 and h=5.5, then 330 degrees.
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h *= 60;
}

inline double HueChannel(double p, double q, double t)
{
    // Callers pass t offset by at most 1/3 from a value in [0,1), so a single wrap by 1 brings it
    // back into range.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

inline void FromHsl(double h, double s, double l, double& r, double& g, double& b)
{
    if (s <= 0) {
        r = g = b = l;
        return;
    }
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const double t = h / 360;
    r = HueChannel(p, q, t + 1.0 / 3);
    g = HueChannel(p, q, t);
    b = HueChannel(p, q, t - 1.0 / 3);
}

// Each channel of `out` from the pixel and the mean of its 3 x 3
// neighbourhood (edges repeat the border pixels).
inline QImage Neighbourhood(const QImage& image, const std::function<double(double, double)>& mix)
{
    const QImage in = Working(image);
    // Results go to a separate image, so every mean is taken over the original neighbours; every
    // pixel of out is written, so it needs no clearing.
    QImage out(in.size(), in.format());
    const int w = in.width(), h = in.height();
    ForRows(h, qint64(w) * h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const QRgb* rows[3] = {reinterpret_cast<const QRgb*>(in.constScanLine(std::max(0, y - 1))),
                                   reinterpret_cast<const QRgb*>(in.constScanLine(y)),
                                   reinterpret_cast<const QRgb*>(in.constScanLine(std::min(h - 1, y + 1)))};
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // At the left edge xs is {0, 0, 1}, so the border column counts twice among the
                // nine samples; rows repeats the border row the same way.
                const int xs[3] = {std::max(0, x - 1), x, std::min(w - 1, x + 1)};
                int sr = 0, sg = 0, sb = 0;
                for (const QRgb* row : rows)
                    for (int xi : xs) {
                        sr += qRed(row[xi]);
                        sg += qGreen(row[xi]);
                        sb += qBlue(row[xi]);
                    }
                const QRgb p = rows[1][x];
                line[x] = qRgba(Byte(mix(qRed(p), sr / 9.0)), Byte(mix(qGreen(p), sg / 9.0)),
                                Byte(mix(qBlue(p), sb / 9.0)), qAlpha(p));
            }
        }
    });
    return out;
}

inline QImage AdjustColourBalance(const QImage& image, int red, int green, int blue)
{
    // The neutral case returns the input in its own format, not as a 32-bit copy.
    if (image.isNull() || (red == 0 && green == 0 && blue == 0))
        return image;
    return ApplyTables(image, ShiftTable(red), ShiftTable(green), ShiftTable(blue));
}

inline QImage AdjustHueSatLight(const QImage& image, int hue, int saturation, int lightness)
{
    if (image.isNull() || (hue == 0 && saturation == 0 && lightness == 0))
        return image;
    // Hue -100..100 becomes a turn of -180..180 degrees; adding 360 before fmod keeps the hue in
    // [0,360) for negative turns.
    const double turn = Limit(hue, -100, 100) * 1.8;
    const double satScale = 1 + Limit(saturation, -100, 100) / 100.0;
    const double light = Limit(lightness, -100, 100) / 100.0;
    QImage out = Working(image);
    const int w = out.width();
    ForRows(out.height(), qint64(w) * out.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                double h, s, l;
                ToHsl(qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0, h, s, l);
                h = std::fmod(h + turn + 360, 360);
                s = std::clamp(s * satScale, 0.0, 1.0);
                // Positive lightness moves l toward white by that fraction and negative toward
                // black: light 0.5 takes l 0.4 to 0.7, light -0.5 takes it to 0.2.
                l = light >= 0 ? l + (1 - l) * light : l * (1 + light);
                double r, g, b;
                FromHsl(h, s, l, r, g, b);
                line[x] = qRgba(Byte(r * 255), Byte(g * 255), Byte(b * 255), qAlpha(p));
            }
        }
    });
    return out;
}

inline QImage AdjustBrightness(const QImage& image, int amount)
{
    if (image.isNull() || amount == 0)
        return image;
    const Table t = ShiftTable(amount);
    return ApplyTables(image, t, t, t);
}

inline QImage AdjustContrast(const QImage& image, int amount)
{
    if (image.isNull() || amount == 0)
        return image;
    const double c = Limit(amount, -100, 100) * 2.55;
    // Amount 50 gives c = 127.5 and a factor of about 2.95, so 138 maps to 128 + 29.5 = 157.5,
    // rounded to 158; amount -100 gives a factor of 0 and a flat 128.
    const double factor = 259 * (c + 255) / (255 * (259 - c));
    Table t{};
    for (int v = 0; v < 256; ++v)
        t[v] = Byte(128 + factor * (v - 128));
    return ApplyTables(image, t, t, t);
}

inline QImage SharpenImage(const QImage& image, int strength)
{
    const int s = Limit(strength, 1, 10);
    if (image.isNull() || s == 1)
        return image;
    // k runs from 0 to 2; at strength 10 each channel moves twice its distance from the local mean
    // further away from it.
    const double k = 2.0 * (s - 1) / 9;
    return Neighbourhood(image, [k](double v, double mean) { return v + k * (v - mean); });
}

inline QImage SoftenImage(const QImage& image, int strength)
{
    const int s = Limit(strength, 1, 10);
    if (image.isNull() || s == 1)
        return image;
    // k runs from 0 to 1, so strength 10 replaces each channel with its 3 x 3 mean.
    const double k = double(s - 1) / 9;
    return Neighbourhood(image, [k](double v, double mean) { return v + k * (mean - v); });
}

} // namespace reference
