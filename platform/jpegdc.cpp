#include "jpegdc.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {
constexpr int LookBits = 9;
constexpr int AcBits = 12;

uint16_t ReadU16(const uchar* p) { return uint16_t(p[0] << 8 | p[1]); }

// How far an AC coefficient moves in the block: a zero value ends it unless
// it is the run of sixteen zeros.
inline int Step(int rs)
{
    const int size = rs & 15;
    const int run = rs >> 4;
    return size ? run + 1 : run == 15 ? 16 : 64;
}

// Length and symbol of the code that starts `window`'s top `width` bits, 0 when none does.
uint32_t CodeAt(const JpegDcDecoder::Huffman& t, uint32_t window, int width)
{
    for (int len = 1; len <= std::min(width, 16); ++len) {
        const int32_t code = int32_t(window >> (width - len));
        if (code <= t.maxCode[size_t(len)]) {
            const int32_t index = t.valOffset[size_t(len)] + code;
            return index < 0 || index > 255 ? 0 : uint32_t(len) | uint32_t(t.values[size_t(index)]) << 5;
        }
    }
    return 0;
}

// For each AcBits-bit window, the whole AC coefficients it holds: stepping
// over several per look-up is what makes this faster than one at a time.
void BuildSkipTable(JpegDcDecoder::Huffman& t)
{
    t.skip.assign(size_t(1) << AcBits, 0);
    for (uint32_t w = 0; w < (1u << AcBits); ++w) {
        int pos = 0, advance = 0, firstBits = 0, firstAdvance = 0;
        bool end = false;
        while (!end && pos < AcBits) {
            const uint32_t sym = CodeAt(t, w & ((1u << (AcBits - pos)) - 1), AcBits - pos);
            if (!sym)
                break;
            const int rs = int(sym >> 5);
            const int bits = int(sym & 31) + (rs & 15);
            if (pos + bits > AcBits)
                break;
            const int step = Step(rs);
            end = step == 64;
            if (!pos) {
                firstBits = bits;
                firstAdvance = step;
            }
            pos += bits;
            if (!end)
                advance += step;
        }
        if (!pos)
            continue;
        // Stepping over all of them needs the block to have room for them,
        // the end code included.
        const int need = advance + (end ? 1 : 0);
        t.skip[w] = uint32_t(pos) | uint32_t(advance) << 5 | uint32_t(need) << 12 | uint32_t(firstBits) << 19 |
                    uint32_t(firstAdvance) << 24 | uint32_t(end) << 31;
    }
}

// Canonical codes from the counts per length, as the format defines them.
bool BuildHuffman(JpegDcDecoder::Huffman& t, const uchar* counts, const uchar* symbols, int total, bool ac)
{
    t = {};
    std::copy(symbols, symbols + total, t.values.begin());
    int32_t code = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        const int n = counts[len - 1];
        t.valOffset[size_t(len)] = k - code;
        t.maxCode[size_t(len)] = n ? code + n - 1 : -1;
        for (int i = 0; i < n; ++i, ++code, ++k) {
            const int sym = t.values[size_t(k)];
            if ((!ac && sym > 15) || code >= (int32_t(1) << len))
                return false;
            if (len <= LookBits) {
                const int shift = LookBits - len;
                std::fill_n(t.look.begin() + (code << shift), 1 << shift, uint16_t(len | sym << 5));
            }
        }
        // The all-ones code of a length is reserved; a table that needs it is broken.
        if (code >= (int32_t(1) << len))
            return false;
        code <<= 1;
    }
    t.defined = true;
    return true;
}

// The entropy-coded data as a bit stream: stuffed zero bytes dropped, zeros
// fed once a marker or the end is reached (and counted, so running into them
// can be told from real data).
struct BitReader {
    const uchar* p;
    const uchar* end;
    uint64_t acc = 0; // next bits, left aligned
    int bits = 0;
    int padded = 0; // zero bytes fed since the last restart
    bool atMarker = false;

    void fill()
    {
        // Eight bytes at once while none of them can start a stuffing or a marker.
        if (!atMarker && end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            w = qFromBigEndian(w);
            const uint64_t inverted = ~w;
            if (!((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull)) {
                acc |= w >> bits;
                const int taken = (63 - bits) >> 3;
                p += taken;
                bits += taken * 8;
                return;
            }
        }
        while (bits <= 56) {
            uint64_t b = 0;
            if (!atMarker && p < end) {
                if (*p != 0xFF) {
                    b = *p++;
                } else if (p + 1 < end && p[1] == 0x00) {
                    b = 0xFF;
                    p += 2;
                } else {
                    atMarker = true;
                    ++padded;
                }
            } else {
                ++padded;
            }
            acc |= b << (56 - bits);
            bits += 8;
        }
    }
    // True while only real data has been taken.
    bool sound() const { return bits - 8 * padded >= 0; }
    void drop(int n)
    {
        acc <<= n;
        bits -= n;
    }
};

// Symbol of the code at the head of the bit buffer, as CodeAt packs it.
inline uint32_t DecodeSlow(const JpegDcDecoder::Huffman& t, uint64_t acc) { return CodeAt(t, uint32_t(acc >> 48), 16); }

inline uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }
} // namespace

bool JpegDcDecoder::open(const uchar* data, qsizetype size)
{
    *this = JpegDcDecoder();
    data_ = data;
    size_ = size;
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    bool jfif = false;
    int adobeTransform = -1;
    qsizetype pos = 2;
    for (;;) {
        if (pos >= size || data[pos] != 0xFF)
            return false;
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos + 2 >= size)
            return false;
        const int marker = data[pos++];
        if (marker == 0x01)
            continue;
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD9))
            return false;
        const int length = ReadU16(data + pos);
        if (length < 2 || pos + length > size)
            return false;
        const uchar* seg = data + pos + 2;
        const int n = length - 2;
        pos += length;
        switch (marker) {
        case 0xC0:
        case 0xC1: {
            if (!components_.empty() || n < 6 || seg[0] != 8)
                return false;
            height_ = ReadU16(seg + 1);
            width_ = ReadU16(seg + 3);
            const int count = seg[5];
            if (width_ == 0 || height_ == 0 || (count != 1 && count != 3) || n != 6 + 3 * count)
                return false;
            for (int i = 0; i < count; ++i) {
                Component c;
                c.id = seg[6 + 3 * i];
                c.h = seg[7 + 3 * i] >> 4;
                c.v = seg[7 + 3 * i] & 15;
                c.quant = seg[8 + 3 * i];
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quant > 3)
                    return false;
                for (const Component& other : components_)
                    if (other.id == c.id)
                        return false;
                components_.push_back(c);
            }
            // Colour planes of their own sampling (against each other or
            // against luma) come out of DC values alone too far from what a
            // full decoder scales them to: only the layouts cameras write,
            // colour 1x1 under luma of at most 2x2, are taken.
            if (count == 3) {
                const Component& y = components_[0];
                for (size_t i = 1; i < 3; ++i)
                    if (components_[i].h != 1 || components_[i].v != 1)
                        return false;
                if (y.h > 2 || y.v > 2)
                    return false;
            }
            break;
        }
        case 0xC4: {
            for (int i = 0; i < n;) {
                if (n - i < 17)
                    return false;
                const int cls = seg[i] >> 4;
                const int slot = seg[i] & 15;
                int total = 0;
                for (int l = 0; l < 16; ++l)
                    total += seg[i + 1 + l];
                if (cls > 1 || slot > 3 || total > 256 || n - i - 17 < total)
                    return false;
                Huffman& t = cls ? ac_[size_t(slot)] : dc_[size_t(slot)];
                if (!BuildHuffman(t, seg + i + 1, seg + i + 17, total, cls == 1))
                    return false;
                i += 17 + total;
            }
            break;
        }
        case 0xDB: {
            for (int i = 0; i < n;) {
                const int precision = seg[i] >> 4;
                const int slot = seg[i] & 15;
                const int bytes = precision ? 128 : 64;
                if (precision > 1 || slot > 3 || n - i - 1 < bytes)
                    return false;
                for (int k = 0; k < 64; ++k)
                    quant_[size_t(slot)][size_t(k)] =
                        precision ? ReadU16(seg + i + 1 + 2 * k) : uint16_t(seg[i + 1 + k]);
                quantDefined_[size_t(slot)] = true;
                i += 1 + bytes;
            }
            break;
        }
        case 0xDD:
            if (n != 2)
                return false;
            restartInterval_ = ReadU16(seg);
            break;
        case 0xE0:
            jfif = jfif || (n >= 5 && std::memcmp(seg, "JFIF\0", 5) == 0);
            break;
        case 0xEE:
            if (n >= 12 && std::memcmp(seg, "Adobe", 5) == 0)
                adobeTransform = seg[11];
            break;
        case 0xDA: {
            const int count = n >= 1 ? seg[0] : 0;
            if (components_.empty() || count != int(components_.size()) || n != 4 + 2 * count)
                return false;
            std::vector<int> order;
            for (int i = 0; i < count; ++i) {
                const int id = seg[1 + 2 * i];
                const auto it = std::find_if(components_.begin(), components_.end(),
                                             [id](const Component& c) { return c.id == id; });
                if (it == components_.end())
                    return false;
                it->dcTable = seg[2 + 2 * i] >> 4;
                it->acTable = seg[2 + 2 * i] & 15;
                if (it->dcTable > 3 || it->acTable > 3 || !dc_[size_t(it->dcTable)].defined ||
                    !ac_[size_t(it->acTable)].defined || !quantDefined_[size_t(it->quant)])
                    return false;
                const int index = int(it - components_.begin());
                if (std::find(order.begin(), order.end(), index) != order.end())
                    return false;
                order.push_back(index);
            }
            const uchar* tail = seg + 1 + 2 * count;
            if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0)
                return false;
            // Three components are YCbCr unless the file says RGB, as libjpeg reads them.
            if (count == 3) {
                const bool rgb = jfif ? false
                                 : adobeTransform >= 0
                                     ? adobeTransform == 0
                                     : components_[0].id == 'R' && components_[1].id == 'G' && components_[2].id == 'B';
                if (rgb)
                    return false;
                int blocks = 0;
                for (const Component& c : components_)
                    blocks += c.h * c.v;
                if (blocks > 10)
                    return false;
            }
            scanOrder_ = std::move(order);
            scanStart_ = pos;
            return true;
        }
        default:
            if ((marker >= 0xC2 && marker <= 0xCF) || marker == 0xDC)
                return false; // progressive, lossless, arithmetic, hierarchical, lines set later
            break;
        }
    }
}

QImage JpegDcDecoder::decode()
{
    if (scanStart_ <= 0 || components_.empty())
        return {};
    for (const int index : scanOrder_) {
        Huffman& ac = ac_[size_t(components_[size_t(index)].acTable)];
        if (ac.skip.empty())
            BuildSkipTable(ac);
    }
    int hMax = 1, vMax = 1;
    for (const Component& c : components_) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    const bool single = components_.size() == 1;
    // One component is one block per MCU, whatever its sampling factors say.
    const int unitW = single ? 8 : 8 * hMax;
    const int unitH = single ? 8 : 8 * vMax;
    const int mcusX = (width_ + unitW - 1) / unitW;
    const int mcusY = (height_ + unitH - 1) / unitH;
    struct Plane {
        const Component* c;
        int w;
        int h;
        int bw; // blocks per MCU across and down
        int bh;
        std::vector<int16_t> dc; // wide enough for any sound DC value
    };
    // Every block takes at least two bits, so a header that claims more
    // blocks than the data can hold is refused before anything is allocated.
    long long blocksPerMcu = 0;
    for (const int index : scanOrder_)
        blocksPerMcu += single ? 1 : components_[size_t(index)].h * components_[size_t(index)].v;
    if ((long long)mcusX * mcusY * blocksPerMcu > 4LL * (size_ - scanStart_))
        return {};
    std::vector<Plane> planes;
    for (const int index : scanOrder_) {
        const Component& c = components_[size_t(index)];
        const int bw = single ? 1 : c.h;
        const int bh = single ? 1 : c.v;
        planes.push_back(Plane{&c, mcusX * bw, mcusY * bh, bw, bh, {}});
        planes.back().dc.assign(size_t(mcusX) * bw * size_t(mcusY) * bh, 0);
    }

    BitReader in{data_ + scanStart_, data_ + size_};
    std::array<uint32_t, 4> pred{};
    int restarts = 0;
    const long long mcus = (long long)mcusX * mcusY;
    for (long long m = 0; m < mcus; ++m) {
        if (restartInterval_ && m && m % restartInterval_ == 0) {
            // Only the pad bits of the last byte may remain before the marker.
            if (in.bits - 8 * in.padded >= 8 || !in.sound())
                return {};
            const uchar* p = in.p;
            while (p + 1 < in.end && p[0] == 0xFF && p[1] == 0xFF)
                ++p;
            if (p + 1 >= in.end || p[0] != 0xFF || p[1] != 0xD0 + (restarts & 7))
                return {};
            ++restarts;
            in = BitReader{p + 2, in.end};
            pred = {};
        }
        const int mx = int(m % mcusX);
        const int my = int(m / mcusX);
        for (size_t ci = 0; ci < planes.size(); ++ci) {
            Plane& plane = planes[ci];
            const Huffman& dc = dc_[size_t(plane.c->dcTable)];
            const Huffman& ac = ac_[size_t(plane.c->acTable)];
            for (int by = 0; by < plane.bh; ++by) {
                for (int bx = 0; bx < plane.bw; ++bx) {
                    if (in.bits < 32)
                        in.fill();
                    uint32_t e = dc.look[size_t(in.acc >> (64 - LookBits))];
                    if (!e && !(e = DecodeSlow(dc, in.acc)))
                        return {};
                    in.drop(int(e & 31));
                    const int s = int(e >> 5);
                    if (s > 11)
                        return {};
                    if (s) {
                        const uint32_t v = uint32_t(in.acc >> (64 - s));
                        in.drop(s);
                        // Values with a leading zero bit are negative.
                        const uint32_t diff = v < (1u << (s - 1)) ? v - (1u << s) + 1 : v;
                        pred[ci] += diff;
                    }
                    plane.dc[size_t(my * plane.bh + by) * size_t(plane.w) + size_t(mx * plane.bw + bx)] =
                        int16_t(pred[ci]);
                    // The AC coefficients are only stepped over.
                    for (int k = 1; k < 64;) {
                        if (in.bits < 32)
                            in.fill();
                        const uint32_t a = ac.skip[size_t(in.acc >> (64 - AcBits))];
                        if (a && k + int((a >> 12) & 127) <= 64) {
                            in.drop(int(a & 31));
                            k += int((a >> 5) & 127);
                            if (a >> 31)
                                break;
                        } else if (a) {
                            in.drop(int((a >> 19) & 31));
                            k += int((a >> 24) & 127);
                        } else {
                            uint32_t sym = ac.look[size_t(in.acc >> (64 - LookBits))];
                            if (!sym && !(sym = DecodeSlow(ac, in.acc)))
                                return {};
                            const int rs = int(sym >> 5);
                            in.drop(int(sym & 31) + (rs & 15));
                            k += Step(rs);
                        }
                    }
                }
            }
        }
        if (!in.sound())
            return {};
    }

    QImage out(eighthSize(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    // Each plane as levels 0..255, and which of its columns and rows lies
    // under each output pixel.
    struct Levels {
        std::vector<uint8_t> level;
        std::vector<int> column;
        std::vector<int> row;
        int w = 0;
    };
    std::array<Levels, 3> frame; // luma, blue, red, in frame order
    for (const Plane& plane : planes) {
        Levels& l = frame[size_t(plane.c - components_.data())];
        const int64_t q = quant_[size_t(plane.c->quant)][0];
        l.level.resize(plane.dc.size());
        for (size_t i = 0; i < plane.dc.size(); ++i)
            l.level[i] = uint8_t(std::clamp<int64_t>(128 + ((plane.dc[i] * q + 4) >> 3), 0, 255));
        l.w = plane.w;
        for (int x = 0; x < out.width(); ++x)
            l.column.push_back(single ? x : x * plane.c->h / hMax);
        for (int y = 0; y < out.height(); ++y)
            l.row.push_back(single ? y : y * plane.c->v / vMax);
    }
    for (int row = 0; row < out.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        const uint8_t* ys = frame[0].level.data() + size_t(frame[0].row[size_t(row)]) * size_t(frame[0].w);
        if (single) {
            for (int x = 0; x < out.width(); ++x) {
                const int l = ys[frame[0].column[size_t(x)]];
                line[x] = qRgb(l, l, l);
            }
            continue;
        }
        const uint8_t* bs = frame[1].level.data() + size_t(frame[1].row[size_t(row)]) * size_t(frame[1].w);
        const uint8_t* rs = frame[2].level.data() + size_t(frame[2].row[size_t(row)]) * size_t(frame[2].w);
        for (int x = 0; x < out.width(); ++x) {
            const int l = ys[frame[0].column[size_t(x)]];
            const int b = bs[frame[1].column[size_t(x)]] - 128;
            const int r = rs[frame[2].column[size_t(x)]] - 128;
            line[x] = qRgb(Clamp(l + ((91881 * r + 32768) >> 16)), Clamp(l + ((-22554 * b - 46802 * r + 32768) >> 16)),
                           Clamp(l + ((116130 * b + 32768) >> 16)));
        }
    }
    return out;
}
