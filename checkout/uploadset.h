#pragma once
// The upload set of one order: a copy of every distinct photo under its
// server name, summary.htm and the order XML, written into AppPath/Upload.
// The upload window calls PrepareUpload once it knows the order number; the
// order summary step uses CountCopiesPerFormat. Results carry their error
// texts: the caller shows the messages.

#include "globals.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class OrderTable;

// The customer-data step's text boxes, untrimmed, multi-line boxes with CR LF.
// Each member has its "{}" so that a brace list may name only the first few.
struct CustomerData {
    QString Name{};    // txtIme
    QString Email{};   // txtEmail
    QString Address{}; // txtNaslov
    QString Phone{};   // txtTelefon
    QString Company{}; // txtPodjetje
    QString TaxNr{};   // txtDavcna
    QString Comment{}; // txtDodatno
};

// What the writers ask of the windows; tests pass a fake or nothing.
class UploadSetHost {
public:
    virtual ~UploadSetHost() = default;
    // Lets pending window events run once.
    virtual void ProcessEvents() = 0;
    // Shows the wait pointer, or the normal one again.
    virtual void SetWaitPointer(bool wait) = 0;
    // Rotation step of the first browser tile showing each photo, keyed by
    // PathKey; a photo without a tile is absent. Asked once per order XML.
    virtual QHash<QString, int> TileRotationSteps() = 0;
    // True once the customer has cancelled: a long copy stops.
    virtual bool StopRequested() { return false; }
};

struct UploadSetResult {
    bool ok = true;
    QStringList errors; // one text per failure, in the order they happened
    explicit operator bool() const { return ok; }
};

// AppPath + "Upload/".
QString UploadFolder();

// The order number in file names: its digits padded to six with leading
// zeros. Empty when orderId is not a plain run of digits.
QString OrderFileNumber(const QString& orderId);

// UploadFiles anew: the empty element 0, then each distinct photo of the
// order in the order of its first line, named "<order>_<row>.jpg".
void BuildUploadFiles(const OrderTable& table, const QString& orderId);

// Index of the first element whose SourcePath is the same path; -1 when none.
int16_t FindUploadFile(const QString& path, const QVector<UploadFile>& list);
// FindUploadFile's answers for every path at once: PathKey of a SourcePath to
// the index of its first element.
QHash<QString, int16_t> UploadFileIndex(const QVector<UploadFile>& list);

// FormatCopies anew from the order lines; lines whose format left the price
// list are skipped. Returns the exact totals (FormatCopies stops at 32767).
QVector<qint64> CountCopiesPerFormat(const OrderTable& table);

// The lab's escape scheme for attribute values: no ampersand, angle
// bracket, double quote, line break or other control character is left.
QString EscapeXml(const QString& text);
// Element text of summary.htm: entities for & < > ", control characters dropped.
QString EscapeHtml(const QString& text);

class UploadSet {
public:
    UploadSet(OrderTable& table, CustomerData customer, UploadSetHost* host = nullptr);

    // Builds UploadFiles, copies the photos, writes summary.htm and the XML.
    // Stops at the first failing step; the wait pointer then stays on.
    UploadSetResult PrepareUpload(const QString& orderId);
    // Creates or empties Upload and copies every photo of UploadFiles; a
    // photo that cannot be read adds its error and the rest still go. A copy
    // that cannot be written (a full disk) adds its error and ends the copying.
    // Each error names the file that failed and the system's description.
    UploadSetResult CopyFilesToUpload();
    UploadSetResult WriteSummaryHtml(const QString& orderId);
    // Also stores a default crop into every line whose crop is blank.
    UploadSetResult WriteOrderXml(const QString& orderId);

    // The texts the two writers put into their files.
    QString SummaryHtmlText(const QString& orderId);
    QString OrderXmlText(const QString& orderId);

private:
    UploadSetHost& host() const;
    QString cropAttributes(int row);

    OrderTable& table_;
    CustomerData customer_;
    UploadSetHost* host_;
};
