#pragma once
// The built resource library fixtures and the offsets that tests damage.

#include <QFile>
#include <QtEndian>

inline QByteArray PeFixture(const QString& arch)
{
    QFile f(QStringLiteral(LUMORA_FIXTURE_DIR "/lang_%1.dll").arg(arch));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture missing: %s", qPrintable(f.fileName()));
    return f.readAll();
}

inline uint32_t PeU32(const QByteArray& b, qint64 off) { return qFromLittleEndian<uint32_t>(b.constData() + off); }
inline void PeSetU32(QByteArray& b, qint64 off, uint32_t v) { qToLittleEndian<uint32_t>(v, b.data() + off); }

// File offset of the resource directory (the start of ".rsrc" in these fixtures).
inline qint64 PeRsrcStart(const QByteArray& dll)
{
    const qint64 sec = dll.indexOf(QByteArray(".rsrc\0\0\0", 8));
    return sec < 0 ? -1 : PeU32(dll, sec + 20);
}

// File offset of the data entry of the 933-byte marker resource (RCDATA 603).
inline qint64 PeMarkerEntry(const QByteArray& dll)
{
    for (qint64 k = PeRsrcStart(dll); k >= 0 && k + 16 <= dll.size(); k += 4)
        if (PeU32(dll, k + 4) == 933 && PeU32(dll, k + 12) == 0)
            return k;
    return -1;
}

// Points every entry of the root directory back at the root.
inline void PeLoopRoot(QByteArray& dll)
{
    const qint64 root = PeRsrcStart(dll);
    const int n = qFromLittleEndian<uint16_t>(dll.constData() + root + 12)
        + qFromLittleEndian<uint16_t>(dll.constData() + root + 14);
    for (int i = 0; i < n; ++i)
        PeSetU32(dll, root + 20 + i * 8, 0x80000000u);
}
