#pragma once
// The upload window: sends one confirmed order to the lab. UploadOrder()
// fetches the FTP access, opens a new numbered order folder under "orders",
// writes the upload set, sends every file of the folder Upload with a
// progress bar and a speed line (the order description last, and under its
// own name only once the server has it whole), tells the web service,
// reports the outcome
// and closes the window. A failure after the set was written may be retried
// into the same order folder. The window is application-modal while it
// runs, so the order cannot change under it.
//
// One window per order: create it, call UploadOrder() once, drop it.
// Cancel only raises a flag; the running step notices it at its next
// event point and the upload ends as if a retry had been declined. Every
// wait for the lab's servers runs the window's events and ends on Cancel.
// Once the server has confirmed every file, every end (the notice's Cancel
// and a declined retry of the notice included) tells the customer that the
// order has been sent.

#include "ftpsession.h"
#include "httpclient.h"
#include "orderupload.h"
#include "uploadset.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QWidget>

class AnimationWidget;
class OrderTable;
class QLabel;
class QProgressBar;
class QPushButton;

class frmUpload : public QWidget, private UploadSetHost {
    Q_OBJECT
public:
    // tiles answers the rotation step of the browser's tiles; without it
    // every photo counts as unrotated.
    frmUpload(OrderTable& table, CustomerData customer, QWidget* owner = nullptr,
              UploadSetHost* tiles = nullptr);
    ~frmUpload() override;

    // Runs the whole upload and closes the window, whatever the outcome.
    void UploadOrder();

    // The steps, public for the transfer benchmark and tests.
    // Connection, login, "orders" and the order folder; shows its own error.
    bool OpenOrderFolder(bool resume);
    // Sends the files of Upload not yet confirmed, in name order; true when
    // all are. Confirmed files stay in Upload until ClearUploadFolder.
    bool SendFiles();
    // The order notice; true when the web service accepted the request.
    bool NotifyOrderStored();
    // Deletes every file of Upload; a missing folder and failures are ignored.
    static void ClearUploadFolder();
    void CloseFtp();

    QString OrderNo() const { return OrderNo_; }
    bool Prepared() const { return Prepared_; }
    bool Cancelled() const { return Cancelled_; }

    // Controls, as the window lays them out.
    AnimationWidget* Animation1 = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblSize = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void cmdCancel_Click();

private:
    // UploadSetHost, for the upload set's writers.
    void ProcessEvents() override;
    void SetWaitPointer(bool wait) override;
    QHash<QString, int> TileRotationSteps() override;
    bool StopRequested() override { return Cancelled_; }

    void Form_Load();
    // The attempts of one upload; gives the final message (0, 1203 or 1037).
    int RunAttempts();
    int AnnounceOrder();
    void StartAttempt();
    bool AskRetry();
    void EndUpload(int finalMessage);
    bool ConnectionError(int32_t messageId);
    bool AllocateOrderFolder();
    void Status(int32_t textId);
    void AfterBlock(qint64 sent);
    void ShowProgress(qint64 sent);
    void SetProgressRange(qint64 total);
    void SetProgressValue(qint64 sent);
    bool RewriteOrderXml(const QString& path);
    bool SendOrderXml(const QString& path, const QString& name, const FtpSession::BlockHook& hook,
                      const FtpSession::TickHook& tick);
    QString ServiceUrl(const QString& path, const QList<QPair<QString, QString>>& query) const;
    HttpOptions ServiceOptions();
    // Runs the window's events during a network wait; false once cancelled.
    std::function<bool()> WaitHook();

    OrderTable& table_;
    CustomerData customer_;
    UploadSetHost* tiles_;

    QString OrderNo_;
    QString RemoteRoot_ = QStringLiteral("orders");
    bool Prepared_ = false;
    QString server_;
    QString user_;
    QString password_;

    bool loaded_ = false;
    bool running_ = false;
    bool closing_ = false;
    bool Cancelled_ = false;
    bool waitPointer_ = false;
    QSet<QString> confirmed_;  // files of Upload the server has confirmed
    QMap<QString, QString> sentAs_; // photos the server took under another name
    bool xmlStarted_ = false;  // a copy of the description may wait under its temporary name
    bool noRename_ = false;    // the server refused the rename: the description goes under its own name
    TransferMeter meter_;
    QString speedPattern_;     // text 1075, read once per transfer
    QElapsedTimer sinceEvents_;
    int progressShift_ = 0;    // the bar counts in 2^shift bytes when the total is large
};
