#pragma once
// Fetching the lab settings file and the lab's splash and header pictures
// from the web service.

#include <QDialog>

class AnimationWidget;
struct HttpReply;

// Downloads the lab settings, reports a failure (message 1013), fetches the
// pictures after a success, and loads the lab settings in any case.
void RefreshLabSettings(bool force);

// The small download window with its animation. It is application-modal
// and live while a request waits; Esc or closing it gives the download up.
class frmOsvezi : public QDialog {
    Q_OBJECT
public:
    explicit frmOsvezi(QWidget* parent = nullptr);
    ~frmOsvezi() override;

    // True when a non-empty lab settings file was received and written.
    // The last good Lumora.ini stays when the download or the write fails
    // or is given up.
    bool DownloadIni();
    // Replaces splash.jpg and header.bmp from the web service, the window
    // on show again while they come. A failed request leaves its file empty;
    // given up, the picture awaited and any after it count as failed.
    void DownloadPictures();
    bool Cancelled() const { return cancelled_; }

    AnimationWidget* Animation1;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartWaiting();
    void EndWaiting();
    HttpReply Request(const QString& path);
    bool waiting_ = false;
    bool cancelled_ = false;
};

// "ddmmyyyy" of a date, as RefreshDate stores it.
QString RefreshDateText(const QDate& date);
