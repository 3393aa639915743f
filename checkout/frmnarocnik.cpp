/*
 * Builds the customer-data step on ChainWindow. It shows labels and boxes filled from the [User]
 * section of the config ini, a pick-up box with its branch list, an other-address box, and zones
 * for Zapri, Nazaj, Naprej and Naslov. Whether pick-up and another address can be chosen depends
 * on PersonallyEnabled, SendByPostEnabled and OfficeList, and is set in turn by the constructor,
 * FillBranchList and chkOsebniDvig_Click. RunCommand ends the step, opens frmNaslov, or calls
 * Next. Next checks the boxes, writes them back to the ini, sets ShippingAddress and
 * SelectedOffice, copies Customer() into the shared context and ends with Next.
 */
#include "frmnarocnik.h"

#include "frmnaslov.h"
#include "globals.h"
#include "helpers.h"
#include "loadres.h"
#include "messages.h"
#include "numbers.h"
#include "settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// The grey the check boxes paint behind themselves, the same grey as the fallback faces of the
// other windows.
const QColor CheckColour(0xDC, 0xDC, 0xDC);

QString UserValue(const char* key)
{
    // Reads one key of the [User] section, with an empty default.
    return ReadIniValue(QStringLiteral("User"), QLatin1String(key), ConfigIniPath, QString());
}

void StoreUserValue(const char* key, const QString& value)
{
    WriteIniValue(QStringLiteral("User"), QLatin1String(key), value, ConfigIniPath);
}
} // namespace

frmNarocnik::frmNarocnik(CheckoutContext& ctx, QWidget* parent)
    : ChainWindow(parent, QSize(296, 454), 1106), ctx_(ctx)
{
    // The button captions are printed at the same places as the zones added at the end; for
    // example caption 1218 at (196, 426) is the Naprej zone.
    PrintCaption(1218, QRect(196, 426, 88, 22));
    PrintCaption(1217, QRect(104, 426, 88, 22));
    PrintCaption(1087, QRect(190, 284, 88, 22));
    const QFont arial = ChainFont(QStringLiteral("Arial"));

    // Each label is also stored in lbllabel at its index. Index 7 is never filled and stays null.
    auto label = [&](int index, int32_t text, QRect at) {
        auto* l = new QLabel(ResText(text), this);
        l->setObjectName(QStringLiteral("lbllabel(%1)").arg(index));
        l->setFont(arial);
        l->setGeometry(at);
        lbllabel[index] = l;
    };
    auto line = [&](const char* name, QRect at) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setFont(arial);
        t->setFrame(false);
        t->setGeometry(at);
        return t;
    };
    auto lines = [&](const char* name, QRect at) {
        auto* t = new QPlainTextEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setFont(arial);
        t->setFrameShape(QFrame::NoFrame);
        t->setGeometry(at);
        t->setTabChangesFocus(true);
        return t;
    };
    label(0, 1027, QRect(15, 54, 90, 13));
    txtPodjetje = line("txtPodjetje", QRect(112, 54, 165, 13));
    label(1, 1028, QRect(15, 81, 90, 13));
    txtDavcna = line("txtDavcna", QRect(112, 81, 165, 13));
    label(2, 1029, QRect(15, 116, 90, 13));
    txtIme = line("txtIme", QRect(112, 116, 165, 13));
    label(3, 1030, QRect(15, 142, 90, 13));
    txtEmail = line("txtEmail", QRect(112, 142, 165, 13));
    label(4, 1031, QRect(15, 166, 90, 13));
    txtNaslov = lines("txtNaslov", QRect(112, 166, 165, 53));
    label(5, 1032, QRect(15, 228, 90, 13));
    txtTelefon = line("txtTelefon", QRect(112, 228, 165, 15));
    label(8, 1035, QRect(15, 337, 200, 13));
    txtDodatno = lines("txtDodatno", QRect(15, 354, 265, 58));

    txtPodjetje->setText(UserValue("Company"));
    txtDavcna->setText(UserValue("TaxNr"));
    txtIme->setText(UserValue("Name"));
    txtEmail->setText(UserValue("Email"));
    // Next stores the address with CR LF breaks, so it is converted back for the box.
    txtNaslov->setPlainText(FromCrLf(UserValue("Address")));
    txtTelefon->setText(UserValue("Phone"));
    // The comment box always starts empty and is never stored in the ini.
    txtDodatno->clear();
    txtDavcna->installEventFilter(this);

    auto check = [&](const char* name, int32_t text, QRect at) {
        auto* c = new QCheckBox(ResText(text), this);
        c->setObjectName(QLatin1String(name));
        c->setFont(arial);
        c->setGeometry(at);
        // The filled background in CheckColour keeps each box plain grey over the face image.
        c->setAutoFillBackground(true);
        QPalette pal = c->palette();
        pal.setColor(QPalette::Window, CheckColour);
        c->setPalette(pal);
        return c;
    };
    chkOsebniDvig = check("chkOsebniDvig", 1205, QRect(16, 260, 113, 17));
    chkDrugNaslov = check("chkDrugNaslov", 1206, QRect(16, 286, 161, 17));
    lstPoslovalnica = new QComboBox(this);
    lstPoslovalnica->setObjectName(QStringLiteral("lstPoslovalnica"));
    lstPoslovalnica->setFont(arial);
    lstPoslovalnica->setGeometry(109, 257, 170, 21);
    label(6, 1036, QRect(16, 305, 270, 26));
    lbllabel[6]->setWordWrap(true); // the lab's shipping text takes two lines of the box
    lbllabel[6]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbllabel[6]->setText(ResText(1036) + u' ' + ShippingText);

    // This is connected before FillBranchList, so choosing the first branch there already sets the
    // tooltip. The tooltip shows the whole branch name, which can be wider than the 170-pixel box.
    connect(lstPoslovalnica, &QComboBox::currentIndexChanged, this,
            [this] { lstPoslovalnica->setToolTip(lstPoslovalnica->currentText()); });
    FillBranchList();

    // This runs after FillBranchList: the list stays disabled until pick-up is chosen, even when
    // branches exist.
    chkOsebniDvig->setChecked(false);
    lstPoslovalnica->setEnabled(false);
    // Post only: pick-up cannot be chosen and the list is emptied.
    if (!PersonallyEnabled && SendByPostEnabled) {
        chkOsebniDvig->setEnabled(false);
        lstPoslovalnica->clear();
        lstPoslovalnica->setEnabled(false);
    }
    // Pick-up only: the box is checked and held there, and another address cannot be chosen. If
    // OfficeList holds no branch, this still checks the box over an empty list, and Next then
    // stops with message 1322.
    if (PersonallyEnabled && !SendByPostEnabled) {
        chkOsebniDvig->setChecked(true);
        lstPoslovalnica->setEnabled(true);
        chkDrugNaslov->setEnabled(false);
        lbllabel[6]->hide();
    }
    connect(chkOsebniDvig, &QCheckBox::clicked, this, [this] { chkOsebniDvig_Click(); });

    AddZone({269, 288, 7, 25, 1223, QPoint(267, 7), 0, QStringLiteral("Zapri"), {}});
    AddZone({104, 191, 427, 447, 1225, QPoint(104, 426), 1217, QStringLiteral("Nazaj"), {}});
    AddZone({197, 283, 427, 447, 1225, QPoint(196, 426), 1218, QStringLiteral("Naprej"), {}});
    // The Naslov zone gets a condition that holds only while chkDrugNaslov is fully checked.
    // PartiallyChecked, which pick-up sets, does not count.
    AddZone({191, 279, 283, 303, 1230, QPoint(190, 284), 1087, QStringLiteral("Naslov"),
             [this] { return chkDrugNaslov->checkState() == Qt::Checked; }});
    // PreviewKeys turns these keys off while focus is in the address or comment box.
    enterWord = QStringLiteral("Naprej");
    escWord = QStringLiteral("Zapri");
}

QList<QPair<int32_t, QString>> frmNarocnik::ParseOfficeList(const QString& list)
{
    QList<QPair<int32_t, QString>> out;
    const QStringList pieces = list.split(u'|');
    // Pieces are taken in pairs, and an unpaired last piece is dropped. For example
    // "3|Center|7|North|" gives (3, Center) and (7, North), while "5|" gives (5, "").
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        // The id stays 0 unless FitInto stores the leading number of its piece.
        int32_t id = 0;
        FitInto(LeadingNumber(pieces[i]), id);
        out.append({id, pieces[i + 1]});
    }
    return out;
}

void frmNarocnik::FillBranchList()
{
    lstPoslovalnica->clear();
    const auto branches = ParseOfficeList(OfficeList);
    for (const auto& [id, name] : branches)
        lstPoslovalnica->addItem(name, id);
    // Pick-up is offered when the list holds at least one bar. "5" alone gives no branch and turns
    // pick-up off and unchecked.
    if (OfficeList.count(u'|') >= 1) {
        lstPoslovalnica->setEnabled(true);
        chkOsebniDvig->setEnabled(true);
        lstPoslovalnica->setCurrentIndex(0);
    } else {
        lstPoslovalnica->setEnabled(false);
        chkOsebniDvig->setChecked(false);
        chkOsebniDvig->setEnabled(false);
    }
}

void frmNarocnik::chkOsebniDvig_Click()
{
    // In pick-up-only mode a click cannot uncheck the box: it is set back at once.
    if (PersonallyEnabled && !SendByPostEnabled) {
        chkOsebniDvig->setChecked(true);
        return;
    }
    if (chkOsebniDvig->isChecked()) {
        lstPoslovalnica->setEnabled(true);
        // Setting PartiallyChecked makes the box three-state, which is why the other branch turns
        // tristate off again. Partial also fails the Naslov zone's condition and the check in
        // Next.
        chkDrugNaslov->setCheckState(Qt::PartiallyChecked);
        chkDrugNaslov->setEnabled(false);
        lbllabel[6]->hide();
    } else {
        lstPoslovalnica->setEnabled(false);
        chkDrugNaslov->setTristate(false);
        chkDrugNaslov->setCheckState(Qt::Unchecked);
        chkDrugNaslov->setEnabled(true);
        lbllabel[6]->show();
    }
    HideButton();
}

bool frmNarocnik::PreviewKeys(QObject* focus) const
{
    for (const QWidget* box : {static_cast<QWidget*>(txtNaslov), static_cast<QWidget*>(txtDodatno)}) {
        // The test also matches a widget inside a box, such as its viewport. While focus is in
        // either multi-line box, Enter stays a new line.
        if (focus == box || (focus && focus->isWidgetType() && box->isAncestorOf(static_cast<QWidget*>(focus))))
            return false;
    }
    return true;
}

bool frmNarocnik::eventFilter(QObject* watched, QEvent* event)
{
    // The ChainWindow filter gets the first say on every event.
    if (ChainWindow::eventFilter(watched, event))
        return true;
    if (watched == txtDavcna && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only keys that type a character reach the filter; arrows and the like stay,
        // and so do Tab and Delete, which some platforms give a control character.
        const bool moveOrDelete =
            key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete;
        const QString typed = key->text();
        // Only the first character of the key's text is checked against the digits. A key press is
        // swallowed when FilterKey returns 0 for it.
        if (!moveOrDelete && !typed.isEmpty()
            && FilterKey(int16_t(typed.at(0).unicode()), QStringLiteral("0123456789"), true) == 0)
            return true;
    }
    return false;
}

CustomerData frmNarocnik::Customer() const
{
    CustomerData c;
    c.Name = txtIme->text();
    c.Email = txtEmail->text();
    c.Address = ToCrLf(txtNaslov->toPlainText());
    c.Phone = txtTelefon->text();
    c.Company = txtPodjetje->text();
    c.TaxNr = txtDavcna->text();
    c.Comment = ToCrLf(txtDodatno->toPlainText());
    return c;
}

void frmNarocnik::RunCommand(const QString& word)
{
    if (word == QLatin1String("Zapri")) {
        EndStep(StepResult::Closed);
    } else if (word == QLatin1String("Nazaj")) {
        EndStep(StepResult::Back);
    } else if (word == QLatin1String("Naslov")) {
        // The dialog runs modally each time Naslov is chosen. Only an OK replaces otherAddress_,
        // so closing it keeps the address given earlier in this checkout.
        frmNaslov dialog(this);
        if (dialog.RunStep() == StepResult::Next)
            otherAddress_ = dialog.Address();
    } else if (word == QLatin1String("Naprej")) {
        Next();
    }
}

void frmNarocnik::Next()
{
    // Checks run in this order: name, address, branch, other address. A failure shows a message,
    // leaves the step open and writes nothing to the ini.
    if (TrimBlanks(txtIme->text()).isEmpty()) {
        ShowResMessage(1039, MsgIcon::Warning, NlMode::AsLoaded);
        txtIme->setFocus();
        return;
    }
    // The address is converted once and used for both the ini and ShippingAddress.
    const QString address = ToCrLf(txtNaslov->toPlainText());
    if (TrimBlanks(address).isEmpty()) {
        ShowResMessage(1040, MsgIcon::Warning, NlMode::AsLoaded);
        txtNaslov->setFocus();
        return;
    }
    const bool pickUp = chkOsebniDvig->isChecked();
    // A pick-up lab that lists no branch leaves nothing to record: the step
    // stays rather than sending an order nobody can collect, and says why.
    if (pickUp && lstPoslovalnica->currentIndex() < 0) {
        ShowResMessage(1322, MsgIcon::Warning, NlMode::AsLoaded);
        lstPoslovalnica->setFocus();
        return;
    }
    // Another address goes out only when this checkout was given one: an
    // empty one is asked for, and an earlier order's is never reused.
    const bool otherAddress = chkDrugNaslov->checkState() == Qt::Checked;
    if (otherAddress && otherAddress_.trimmed().isEmpty()) {
        RunCommand(QStringLiteral("Naslov"));
        // The dialog was closed, or confirmed empty, so the step stays open with message 1320.
        if (otherAddress_.trimmed().isEmpty()) {
            ShowResMessage(1320, MsgIcon::Warning, NlMode::AsLoaded);
            return;
        }
    }
    StoreUserValue("Company", txtPodjetje->text());
    StoreUserValue("TaxNr", txtDavcna->text());
    StoreUserValue("Name", txtIme->text());
    StoreUserValue("Email", txtEmail->text());
    StoreUserValue("Address", address);
    StoreUserValue("Phone", txtTelefon->text());
    // With a name "X" and an address "A\r\nB", delivery to the customer gives "X\r\nA\r\nB". This
    // overwrites the value frmNaslov's OK wrote.
    ShippingAddress = otherAddress ? otherAddress_ : txtIme->text() + QStringLiteral("\r\n") + address;
    if (pickUp) {
        // SelectedOffice becomes "id|name", for example "7|North", and ShippingAddress becomes
        // "/". The summary then shows the branch instead of an address.
        SelectedOffice = QString::number(lstPoslovalnica->currentData().toInt()) + u'|'
            + lstPoslovalnica->currentText();
        ShippingAddress = QStringLiteral("/");
    } else {
        // An empty SelectedOffice is what makes the summary show the shipping address and the
        // shipping text.
        SelectedOffice.clear();
    }
    // The context is filled last, just before Next ends the step; the chain then passes the
    // context to the summary step.
    ctx_.customer = Customer();
    EndStep(StepResult::Next);
}
