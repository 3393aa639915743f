/*
 * Builds the other-address dialog on ChainWindow. It has an instruction label, one multi-line box,
 * and zones for Zapri, Vredu and Preklici, with button captions printed at the zones' places.
 * Vredu converts the box to CR LF, keeps the text for Address(), writes it to ShippingAddress and
 * ends with Next. Zapri and Preklici end with Closed and change neither value.
 */
#include "frmnaslov.h"

#include "globals.h"
#include "loadres.h"

#include <QLabel>
#include <QPlainTextEdit>

frmNaslov::frmNaslov(QWidget* parent) : ChainWindow(parent, QSize(294, 191), 1107)
{
    PrintCaption(1010, QRect(104, 162, 88, 22));
    PrintCaption(1204, QRect(196, 162, 88, 22));
    lblNavodilo = new QLabel(ResText(1321), this);
    lblNavodilo->setObjectName(QStringLiteral("lblNavodilo"));
    lblNavodilo->setFont(ChainFont(QStringLiteral("Arial")));
    lblNavodilo->setGeometry(15, 35, 262, 14);
    txtNaslovPrejemnika = new QPlainTextEdit(this);
    txtNaslovPrejemnika->setObjectName(QStringLiteral("txtNaslovPrejemnika"));
    txtNaslovPrejemnika->setGeometry(15, 50, 262, 83);
    txtNaslovPrejemnika->setFrameShape(QFrame::NoFrame);
    txtNaslovPrejemnika->setFont(ChainFont(QStringLiteral("Arial")));

    AddZone({267, 289, 7, 25, 1223, QPoint(267, 7), 0, QStringLiteral("Zapri"), {}});
    AddZone({104, 192, 162, 184, 1225, QPoint(104, 162), 1010, QStringLiteral("Vredu"), {}});
    AddZone({196, 284, 162, 184, 1225, QPoint(196, 162), 1204, QStringLiteral("Preklici"), {}});
}

void frmNaslov::RunCommand(const QString& word)
{
    if (word == QLatin1String("Vredu")) {
        address_ = ToCrLf(txtNaslovPrejemnika->toPlainText());
        // The global is set even though frmNarocnik::Next sets ShippingAddress again afterwards.
        ShippingAddress = address_;
        EndStep(StepResult::Next);
    } else if (word == QLatin1String("Zapri") || word == QLatin1String("Preklici")) {
        EndStep(StepResult::Closed);
    }
}
