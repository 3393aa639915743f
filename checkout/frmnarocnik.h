#pragma once
// The customer-data step of the checkout: the customer's data from [User]
// of config.ini for checking and editing, and the delivery: pick-up at one
// of the lab's branches, delivery to the customer's address, or to another
// address typed in the other-address dialog. Next checks the name and the
// address (and asks for another address while none was given), writes
// [User] back, sets SelectedOffice and ShippingAddress,
// fills the context's customer data and leads on to the summary. The
// window stays loaded, hidden, while the summary and the upload run.

#include "chainwindow.h"

#include <QList>
#include <QPair>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class frmNarocnik : public ChainWindow {
    Q_OBJECT
public:
    explicit frmNarocnik(CheckoutContext& ctx, QWidget* parent = nullptr);

    QLineEdit* txtPodjetje = nullptr;
    QLineEdit* txtDavcna = nullptr;
    QLineEdit* txtIme = nullptr;
    QLineEdit* txtEmail = nullptr;
    QPlainTextEdit* txtNaslov = nullptr;
    QLineEdit* txtTelefon = nullptr;
    QPlainTextEdit* txtDodatno = nullptr;
    QCheckBox* chkOsebniDvig = nullptr;
    QComboBox* lstPoslovalnica = nullptr;
    QCheckBox* chkDrugNaslov = nullptr;
    QLabel* lbllabel[9] = {}; // 0-6 and 8

    void RunCommand(const QString& word) override;

    // The branches of an office list "id|name|id|name...": a trailing "|"
    // and an odd last piece add nothing; an id is the whole number its
    // piece begins with.
    static QList<QPair<int32_t, QString>> ParseOfficeList(const QString& list);

    // The boxes as the upload reads them: untrimmed, CR LF line breaks.
    CustomerData Customer() const;

protected:
    bool PreviewKeys(QObject* focus) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillBranchList();
    void chkOsebniDvig_Click();
    void Next();

    CheckoutContext& ctx_;
    QString otherAddress_; // confirmed in the address window during this checkout
};
