#pragma once
// The price list window: the lab's print formats with their prices in the
// lab's currency and in SIT, the date the list is valid from, and the lab's
// discount text moving through a banner. Modeless over the main window;
// closing releases it. Its refresh downloads the lab settings again and
// refills the list, but leaves the banner and the open order's prices alone.

#include "skinzones.h"

#include <QImage>
#include <QVector>
#include <QWidget>

class MarqueeLabel;
class QLabel;
class QTimer;

// The validity date as "d. MMMM yyyy" in the system's language: the year from
// the first four characters, the month from the 6th and 7th, the day from the
// last two; a month or day beyond its range carries over. Empty when a place
// holds no number or the year is outside 1 to 9999.
QString PriceListDateText(const QString& date);

class frmCenik : public QWidget {
    Q_OBJECT
public:
    explicit frmCenik(QWidget* owner = nullptr);

    // Builds the rows and the headings from the current lab settings.
    void FillPriceList();
    // Runs a command word: "Zapri" or "Osvezi" (exact case); others do nothing.
    void RunCommand(const QString& word);

    static constexpr int RowTop = 100;
    static constexpr int RowPitch = 20;

    QLabel* lblVeljavnost = nullptr;
    QLabel* lblDatum = nullptr;
    QLabel* lblDimenzija = nullptr;
    QLabel* lblCena1 = nullptr;
    QLabel* lblEUR1 = nullptr;
    QVector<QLabel*> lblVelikost;
    QVector<QLabel*> lblCena;
    QVector<QLabel*> lblSIT;
    MarqueeLabel* mTxtPopust = nullptr;
    HoverButton* picButton = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void picButton_Click();
    void Timer1_Timer();
    // One label of a row, with the look of element 0 of its array.
    QLabel* RowLabel(const QString& name, int i, const QFont& font, Qt::Alignment align);
    void PlaceRow(int i);

    QImage face_;
    QVector<HotZone> zones_;
};
