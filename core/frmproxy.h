#pragma once
// Edits the proxy settings: section "Proxy" of config.ini and the matching
// globals. Cancel, Escape and the close button change nothing.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class frmProxy : public QDialog {
    Q_OBJECT
public:
    explicit frmProxy(QWidget* parent = nullptr);

    QLineEdit* txtProxyName;
    QLineEdit* txtProxyPort;
    QLineEdit* txtProxyFTPPort;
    QCheckBox* chkProxy;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();
};
