#pragma once
// The other-address dialog of the customer-data step: one box for the
// delivery address under a line that says what to type. OK stores the box's
// text in ShippingAddress, also when it is empty, and keeps it as Address();
// close and cancel change nothing. It handles no keys: Enter makes a new
// line in the box and Esc does nothing.

#include "chainwindow.h"

class QPlainTextEdit;

class frmNaslov : public ChainWindow {
    Q_OBJECT
public:
    explicit frmNaslov(QWidget* parent = nullptr);

    QPlainTextEdit* txtNaslovPrejemnika = nullptr;
    QLabel* lblNavodilo = nullptr;

    void RunCommand(const QString& word) override;
    // The text OK confirmed (CR LF line breaks); empty until then.
    QString Address() const { return address_; }

protected:
    bool PreviewKeys(QObject*) const override { return false; }

private:
    QString address_;
};
