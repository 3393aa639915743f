/*
 * Shows the proxy settings in a fixed-size dialog whose fields start from the globals ProxyName,
 * ProxyPort, ProxyFTPPort and UseProxy. OK writes all four values to section "Proxy" of
 * ConfigIniPath, then updates the globals and accepts. Cancel only rejects. Nothing is written
 * until OK is pressed, and the ini file receives the fields' text as typed.
 */
#include "frmproxy.h"

#include "globals.h"
#include "loadres.h"
#include "numbers.h"
#include "settings.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

frmProxy::frmProxy(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(ResText(1078));
    setFixedSize(241, 169);

    auto* frame = new QFrame(this);
    frame->setObjectName("Frame1");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(8, 8, 225, 121);
    // Only the frame and its children get the small Arial font; the buttons keep the dialog's
    // font.
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(8.25);
    frame->setFont(small);

    // Each label is sized to its own resource text by adjustSize, so only its top-left corner is
    // fixed.
    auto label = [frame](int id, int x, int y) {
        auto* l = new QLabel(ResText(id), frame);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    label(1079, 15, 16);
    label(1081, 15, 45);
    label(1080, 15, 72);

    txtProxyName = new QLineEdit(ProxyName, frame);
    txtProxyName->setObjectName("txtProxyName");
    txtProxyName->setGeometry(96, 16, 113, 19);

    // The four-character limit holds for typing only: a longer stored port
    // is shown whole, so confirming the dialog never cuts it.
    auto portLimit = [](const QString& text) { return std::max(4, int(text.size())); };
    txtProxyPort = new QLineEdit(QString::number(ProxyPort), frame);
    txtProxyPort->setObjectName("txtProxyPort");
    txtProxyPort->setGeometry(96, 42, 49, 19);
    // A stored port of 8080 gives a limit of 4. A stored 12345 or -1234 gives 5, so the field can
    // hold the whole value.
    txtProxyPort->setMaxLength(portLimit(txtProxyPort->text()));
    txtProxyPort->setAlignment(Qt::AlignRight);

    txtProxyFTPPort = new QLineEdit(QString::number(ProxyFTPPort), frame);
    txtProxyFTPPort->setObjectName("txtProxyFTPPort");
    txtProxyFTPPort->setGeometry(96, 69, 49, 19);
    txtProxyFTPPort->setMaxLength(portLimit(txtProxyFTPPort->text()));
    txtProxyFTPPort->setAlignment(Qt::AlignRight);

    chkProxy = new QCheckBox(ResText(1082), frame);
    chkProxy->setObjectName("chkProxy");
    chkProxy->setGeometry(96, 96, 97, 17);
    // Any non-zero UseProxy ticks the box.
    chkProxy->setChecked(UseProxy != 0);

    cmdOK = new QPushButton(ResText(1010), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(96, 136, 65, 25);
    // Enter presses the focused button, OK when no button has the focus.
    cmdOK->setAutoDefault(true);
    cmdOK->setDefault(true);

    cmdCancel = new QPushButton(ResText(1204), this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(168, 136, 65, 25);
    cmdCancel->setAutoDefault(true);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Cancel goes straight to reject, so the fields' edits are dropped and neither the ini nor the
    // globals change.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void frmProxy::cmdOK_Click()
{
    // All four values are read before the first write, so every write and assignment below uses
    // the same snapshot.
    const QString name = txtProxyName->text();
    const QString port = txtProxyPort->text();
    const QString ftpPort = txtProxyFTPPort->text();
    const bool use = chkProxy->isChecked();
    WriteIniValue(QStringLiteral("Proxy"), QStringLiteral("ProxyName"), name, ConfigIniPath);
    WriteIniValue(QStringLiteral("Proxy"), QStringLiteral("ProxyPort"), port, ConfigIniPath);
    WriteIniValue(QStringLiteral("Proxy"), QStringLiteral("ProxyFTPPort"), ftpPort, ConfigIniPath);
    WriteIniValue(QStringLiteral("Proxy"), QStringLiteral("UseProxy"), use ? QStringLiteral("1") : QStringLiteral("0"),
                  ConfigIniPath);
    ProxyName = name;
    // The ini keeps the port text exactly as typed. The int16_t globals receive the value that
    // LeadingNumber and FitInto derive from that text.
    FitInto(LeadingNumber(port), ProxyPort);
    FitInto(LeadingNumber(ftpPort), ProxyFTPPort);
    // This uses the same 1/0 encoding that was written to the ini.
    UseProxy = use ? 1 : 0;
    accept();
}
