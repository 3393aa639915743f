#pragma once
// Plays the short looping clips shipped beside the program (download.avi,
// upload.avi) in place of the platform's animation control. Reads RIFF AVI
// files with one video stream of MJPG frames or uncompressed 24/32-bit DIB
// frames; every chunk is bounds-checked, and a damaged file is refused.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

struct AviInfo {
    bool ok = false;
    QString error;        // why the file was refused
    int width = 0;
    int height = 0;
    int frameCount = 0;
    double fps = 0;       // frames per second of the clip
    QByteArray codec;     // "MJPG" or "DIB "
};

// Reads the clip's header and frame index without decoding frames.
AviInfo ReadAviHeader(const QString& path);

// A parsed clip: header plus every frame decoded.
struct AviClip {
    AviInfo info;
    QList<QImage> frames;
};
// Parses and decodes a whole clip from memory; info.ok false on any fault.
AviClip DecodeAvi(const QByteArray& data);

class AnimationWidget : public QWidget {
    Q_OBJECT
public:
    explicit AnimationWidget(QWidget* parent = nullptr);

    bool open(const QString& path);   // false (and empty) when the clip cannot be played
    void play();                      // loops until stop() or close()
    void stop();                      // keeps the current frame on show
    void close();                     // drops the clip; the widget shows nothing
    // While a blocking call keeps the event loop from running, shows the
    // frame that the clock is due for and repaints at once.
    void pump();

    bool isOpen() const { return !clip_.frames.isEmpty(); }
    bool isPlaying() const { return timer_.isActive(); }
    int currentFrame() const { return frame_; }
    int frameCount() const { return int(clip_.frames.size()); }
    const AviInfo& info() const { return clip_.info; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advance();

    AviClip clip_;
    int frame_ = 0;
    QTimer timer_;
    QElapsedTimer sinceFrame_;
};
