#pragma once
// The order summary, last step of the checkout chain: the prints per format,
// the order total, the processing fee, the grand total in both currencies
// and the delivery, as text for a final check. Its commands only record
// what the customer chose and close the window; ShowSummaryStep runs the
// upload after a confirm, while the hidden summary is still loaded.

#include "skinzones.h"

#include <QDialog>
#include <QImage>

#include <functional>

class OrderTable;
class QPlainTextEdit;

// ShippingText set into lines no wider than maxWidth: split at every blank,
// each word after the first joins the current line after one blank when the
// line then still fits, else it begins a new line. Lines are joined with
// CR LF; leading blanks of the result are removed.
QString SetIntoLines(const QString& text, const std::function<int(const QString&)>& width, int maxWidth);

// The summary text (lines ended by CR LF) from the copies per format and the
// current globals; the shipping text is measured with `width`.
QString SummaryText(const QVector<qint64>& copies, const std::function<int(const QString&)>& width);

class frmPovzetek : public QDialog {
    Q_OBJECT
public:
    // Loads the window over `owner` and builds the text from the order.
    frmPovzetek(const OrderTable& table, QWidget* owner = nullptr);

    // Counts the copies per format and fills txtPovzetek.
    void BuildSummary();
    // The text as built, with CR LF line breaks.
    QString SummaryLines() const { return summary_; }

    // Runs a command word: "Vredu", "Nazaj" or "Zapri"; others do nothing.
    void RunCommand(const QString& word);
    // The command that closed the window; empty while it is open.
    QString Chosen() const { return chosen_; }

    static constexpr int ShippingWidthPx = 314 - 30;

    QWidget* picPovzetek = nullptr;
    QPlainTextEdit* txtPovzetek = nullptr;
    HoverButton* picButton = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // True when the key was one of the window's own (Enter, Esc).
    bool HandleKey(QKeyEvent* event);
    void picButton_Click();

    const OrderTable& table_;
    QImage face_;
    QVector<HotZone> zones_;
    QString summary_;
    QString chosen_;
};
