#pragma once
// The other-address dialog of the customer-data step: one box for the
// delivery address. OK stores the box's text in ShippingAddress, also when
// it is empty; close and cancel change nothing. It handles no keys: Enter
// makes a new line in the box and Esc does nothing.

#include "chainwindow.h"

class QPlainTextEdit;

class frmNaslov : public ChainWindow {
    Q_OBJECT
public:
    explicit frmNaslov(QWidget* parent = nullptr);

    QPlainTextEdit* txtNaslovPrejemnika = nullptr;

    void RunCommand(const QString& word) override;

protected:
    bool PreviewKeys(QObject*) const override { return false; }
};
