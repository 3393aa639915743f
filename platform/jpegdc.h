#pragma once
// A JPEG at an eighth of its size, made from the DC coefficients alone.
// A thumbnail needs no more than that, and skipping the AC coefficients is
// where the time of a large photo goes, so this skips them faster than a
// general decoder does. Only plain single-scan Huffman JPEGs (8-bit, gray or
// YCbCr with colour sampled 1x1 under luma of 1x1 to 2x2: 4:4:4, 4:2:2,
// 4:4:0, 4:2:0) are taken; for anything else, or any damage, open() or
// decode() fails and the caller decodes the usual way.

#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <vector>

class JpegDcDecoder {
public:
    // Reads the headers up to the scan; false when the data is not a JPEG
    // this decoder takes.
    bool open(const uchar* data, qsizetype size);
    // The picture's full pixel size, once open() succeeded.
    QSize size() const { return QSize(width_, height_); }
    // Pixel size of decode()'s picture: the sides divided by 8, rounded up.
    QSize eighthSize() const { return QSize((width_ + 7) / 8, (height_ + 7) / 8); }
    // RGB32 picture of eighthSize(); null when the scan is damaged or cut short.
    QImage decode();

    struct Huffman {
        // Code length (low 5 bits) and symbol (high bits) of the code that
        // starts the next LookBits bits; 0 when the code is longer.
        std::array<uint16_t, 512> look{};
        // For AC tables, per window of the next bits: the bits and the step
        // in the block of the whole coefficients it holds, the room they
        // need, the same for the first one alone, and whether they end the
        // block; 0 when not even one fits.
        std::vector<uint32_t> skip;
        std::array<int32_t, 18> maxCode{};   // last code of each length, -1 when none
        std::array<int32_t, 18> valOffset{}; // index in values of a code of each length, minus its code
        std::array<uint8_t, 256> values{};
        bool defined = false;
    };

private:
    struct Component {
        int id = 0;
        int h = 1;
        int v = 1;
        int quant = 0;
        int dcTable = 0;
        int acTable = 0;
    };

    const uchar* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype scanStart_ = 0;
    int width_ = 0;
    int height_ = 0;
    int restartInterval_ = 0;
    std::vector<Component> components_;
    std::vector<int> scanOrder_; // indexes into components_, in the scan's order
    std::array<std::array<uint16_t, 64>, 4> quant_{};
    std::array<bool, 4> quantDefined_{};
    std::array<Huffman, 4> dc_;
    std::array<Huffman, 4> ac_;
};
