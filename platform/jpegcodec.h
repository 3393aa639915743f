#pragma once
// Full-size JPEG decoding and encoding for the photo editor, with libjpeg on
// helper threads. A 24-MP photo is a few hundred milliseconds of one core
// either way, and the customer waits for both at OK:
// - decoding: each helper reads the same file and decodes its own band of
//   rows, skipping the rows above it (which costs only their entropy
//   decoding), straight into the picture, in the format the adjustments use;
// - encoding: each helper encodes its own band of whole MCU rows, and the
//   bands are joined with restart markers into one baseline JPEG, the same
//   pixels a one-piece encoding of the same quality gives.
// Both touch no widget and no global.

#include <QByteArray>
#include <QImage>

// The JPEG `data` as an RGB32 picture (no EXIF rotation), written into
// `reuse` when that has the size and format and nobody else holds it. Null
// when libjpeg reports anything at all, a warning included (a cut or damaged
// file), and for grey, CMYK or too large pictures: the caller then reads the
// file the usual way, which knows what to make of such files.
QImage DecodeJpeg(const QByteArray& data, QImage reuse = {});

// The picture as a baseline JPEG of `quality` (0-100) with libjpeg's usual
// settings (4:2:0, standard tables) and a JFIF header with the picture's
// density. Takes 32-bit RGB pictures (the alpha channel is not written);
// empty for any other format, which the caller writes the usual way.
QByteArray EncodeJpeg(const QImage& image, int quality);
