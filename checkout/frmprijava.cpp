#include "frmprijava.h"

#include "codepage1250.h"
#include "globals.h"
#include "helpers.h"
#include "loadres.h"
#include "messages.h"
#include "seams.h"
#include "settings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

namespace {
// The program's title: the caption of the question box, and of the service's
// explanation of a refused login.
const QString ProgramTitle = QStringLiteral("Lumora");

bool IsWebAddress(const QString& address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString QueryValue(const QString& value) { return EncodeQueryBytes(ToCp1250(value)); }
} // namespace

frmPrijava::frmPrijava(QWidget* parent) : ChainWindow(parent, QSize(294, 191), 1007)
{
    HoverLink_ = -1;
    PrintCaption(1204, QRect(104, 162, 88, 22));
    PrintCaption(1218, QRect(196, 162, 88, 22));

    auto label = [this](const char* name, int32_t text, QRect at) {
        auto* l = new QLabel(ResText(text), this);
        l->setObjectName(QLatin1String(name));
        l->setFont(ChainFont());
        l->setGeometry(at);
        return l;
    };
    lblNarocniskaSt = label("lblNarocniskaSt", 1020, QRect(5, 54, 100, 15));
    lblNarocniskaSt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblGeslo = label("lblGeslo", 1021, QRect(5, 81, 100, 15));
    lblGeslo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblLink[1] = label("lblLink(1)", 1022, QRect(112, 107, 162, 15));
    lblLink[2] = label("lblLink(2)", 1023, QRect(112, 122, 162, 15));
    for (int i : {1, 2}) {
        lblLink[i]->setCursor(Qt::PointingHandCursor);
        // A label keeps the moves over it from the window: it reports them itself.
        lblLink[i]->setMouseTracking(true);
        lblLink[i]->installEventFilter(this);
    }
    DrawLinks();

    auto box = [this](const char* name, QRect at) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setFont(ChainFont());
        t->setFrame(false);
        t->setGeometry(at);
        t->setMaxLength(10);
        t->setStyleSheet(QStringLiteral("QLineEdit { background: white; lineedit-password-character: 42; }"));
        return t;
    };
    txtNarocniskaSt = box("txtNarocniskaSt", QRect(115, 54, 162, 15));
    txtGeslo = box("txtGeslo", QRect(115, 81, 162, 15));
    txtGeslo->setEchoMode(QLineEdit::Password);

    AddZone({267, 289, 7, 25, 1223, QPoint(267, 7), 0, QStringLiteral("Zapri"), {}});
    AddZone({104, 192, 162, 184, 1225, QPoint(104, 162), 1204, QStringLiteral("Preklici"), {}});
    AddZone({196, 284, 162, 184, 1225, QPoint(196, 162), 1218, QStringLiteral("Naprej"), {}});
    enterWord = QStringLiteral("Naprej");
    escWord = QStringLiteral("Preklici");
}

HttpOptions frmPrijava::ServiceOptions()
{
    HttpOptions opts;
    if (UseProxy != 0) {
        opts.proxyHost = ProxyName;
        opts.proxyPort = quint16(ProxyPort);
    }
    // The window stays live while the service answers; leaving it ends the request.
    opts.wait = [self = QPointer<frmPrijava>(this)] {
        if (!self)
            return false;
        QCoreApplication::processEvents();
        return self && self->leaveWord_.isEmpty();
    };
    return opts;
}

void frmPrijava::SetBoxesEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(txtNarocniskaSt), static_cast<QWidget*>(txtGeslo),
                       static_cast<QWidget*>(lblNarocniskaSt), static_cast<QWidget*>(lblGeslo),
                       static_cast<QWidget*>(lblLink[1]), static_cast<QWidget*>(lblLink[2])})
        w->setEnabled(enabled);
}

HttpReply frmPrijava::Request(const QString& path)
{
    const QPointer<frmPrijava> self(this);
    LoginBusy_ = true;
    const HttpReply reply = HttpGet(LoginUrl(path), ServiceOptions());
    if (self)
        LoginBusy_ = false;
    return reply;
}

bool frmPrijava::LeaveAfterRequest()
{
    if (leaveWord_.isEmpty())
        return false;
    const QString word = leaveWord_;
    leaveWord_.clear();
    SetBoxesEnabled(true);
    RunCommand(word);
    return true;
}

QString frmPrijava::LoginUrl(const QString& path) const
{
    return ServiceBaseAddress + path + QStringLiteral("?id_mzt=") + QString::number(LabId)
        + QStringLiteral("&id_uporabnika=") + QueryValue(TrimBlanks(txtNarocniskaSt->text()))
        + QStringLiteral("&geslo=") + QueryValue(txtGeslo->text());
}

QString frmPrijava::LinkAddress(int index)
{
    const QString page = index == 1 ? QStringLiteral("register/") : QStringLiteral("send-password/");
    return ServiceBaseAddress + page + QStringLiteral("?id_mzt=") + QString::number(LabId) + QStringLiteral("&l=")
        + QueryValue(LangCode);
}

void frmPrijava::LinkClick(int index)
{
    if (LoginBusy_ || (index != 1 && index != 2))
        return;
    const QString address = LinkAddress(index);
    // Only a web page is handed to the browser, whatever the settings say.
    if (IsWebAddress(address))
        OpenOrSay(this, address);
    else
        SayNotOpened(address);
}

void frmPrijava::DrawLinks()
{
    for (int i : {1, 2}) {
        QFont f = ChainFont();
        f.setUnderline(i == HoverLink_);
        lblLink[i]->setFont(f);
        QPalette pal = lblLink[i]->palette();
        pal.setColor(QPalette::WindowText, i == HoverLink_ ? Qt::red : Qt::black);
        lblLink[i]->setPalette(pal);
    }
}

void frmPrijava::MouseMoveAt(QPoint pos)
{
    for (int i : {1, 2}) {
        if (!lblLink[i]->geometry().contains(pos))
            continue;
        if (HoverLink_ != i) {
            HoverLink_ = int16_t(i);
            DrawLinks();
        }
        return;
    }
    if (HoverLink_ != -1) {
        HoverLink_ = -1;
        DrawLinks();
    }
    ChainWindow::MouseMoveAt(pos);
}

bool frmPrijava::eventFilter(QObject* watched, QEvent* event)
{
    for (int i : {1, 2}) {
        if (watched == lblLink[i] && event->type() == QEvent::MouseMove)
            MouseMoveAt(lblLink[i]->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()));
        if (watched == lblLink[i] && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            LinkClick(i);
            return true;
        }
    }
    return ChainWindow::eventFilter(watched, event);
}

bool frmPrijava::event(QEvent* event)
{
    // As a form's Activate: coming back from another of the program's windows
    // counts; a message box or another program does not, so what the customer
    // typed survives a message.
    if (event->type() == QEvent::WindowDeactivate) {
        QWidget* next = QApplication::activeWindow();
        backFromForm_ = next && next != this && !qobject_cast<QMessageBox*>(next);
    } else if (event->type() == QEvent::WindowActivate && backFromForm_) {
        backFromForm_ = false;
        Form_Activate();
    }
    return ChainWindow::event(event);
}

void frmPrijava::showEvent(QShowEvent* event)
{
    ChainWindow::showEvent(event);
    Form_Activate();
}

void frmPrijava::Form_Activate()
{
    if (UserId.isEmpty())
        return;
    txtNarocniskaSt->setText(UserId);
    txtGeslo->setFocus();
}

void frmPrijava::RunCommand(const QString& word)
{
    if (LoginBusy_) {
        // Leaving ends the request and runs once it has returned; nothing else runs meanwhile.
        if (word == QLatin1String("Zapri") || word == QLatin1String("Preklici"))
            leaveWord_ = word;
        return;
    }
    if (word == QLatin1String("Zapri") || word == QLatin1String("Preklici")) {
        if (Zagon)
            EndProgram(0);
        EndStep(StepResult::Closed);
    } else if (word == QLatin1String("Naprej")) {
        Login();
    }
}

void frmPrijava::Login()
{
    const QString number = TrimBlanks(txtNarocniskaSt->text());
    if (number.isEmpty()) {
        ShowResMessage(1024, MsgIcon::Information, NlMode::AsLoaded);
        txtNarocniskaSt->setFocus();
        return;
    }
    if (TrimBlanks(txtGeslo->text()).isEmpty()) {
        ShowResMessage(1025, MsgIcon::Information, NlMode::AsLoaded);
        txtGeslo->setFocus();
        return;
    }

    // Disabled are the boxes and links: the window itself still takes
    // Cancel, Esc and closing, which end the request.
    const QPointer<frmPrijava> self(this);
    leaveWord_.clear();
    SetBoxesEnabled(false);
    const HttpReply first = Request(QStringLiteral("give_user.php"));
    if (!self)
        return;
    if (LeaveAfterRequest())
        return;
    // A failed request counts as no answer, an error status included.
    const QString reply = first.ok ? FromCp1250(first.body) : QString();
    if (reply.isEmpty()) {
        ShowResMessage(1005, MsgIcon::Warning, NlMode::AsLoaded);
        SetBoxesEnabled(true);
        return;
    }
    if (reply == QLatin1String("0")) {
        const HttpReply more = Request(QStringLiteral("give_user_more.php"));
        if (!self || LeaveAfterRequest())
            return;
        if (!more.ok) {
            ShowResMessage(1005, MsgIcon::Warning, NlMode::AsLoaded);
        } else {
            QString text = FromCp1250(more.body);
            text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
            seams().message(text, ProgramTitle, MsgIcon::None, MsgButtons::Ok);
        }
        SetBoxesEnabled(true);
        return;
    }

    UserId = number;
    WriteIniValue(QStringLiteral("General"), QStringLiteral("ID_User"), UserId, ConfigIniPath);
    if (!Zagon)
        SaveCustomerRecord(reply);
    QCoreApplication::processEvents();
    SetBoxesEnabled(true);
    EndStep(StepResult::Next);
    if (!Zagon)
        return;
    // Start-up: the main window takes over and the login is unloaded.
    if (openMain)
        openMain();
    deleteLater();
}

void frmPrijava::SaveCustomerRecord(const QString& reply)
{
    const QString lf = QStringLiteral("\n");
    const QString eq = QStringLiteral("=");
    const QString crlf = QStringLiteral("\r\n");
    QString street, place, postCode, postTown;
    // The values go into config.ini in one write at the end; written in turn,
    // each key keeps the place of its first line and the value of its last.
    QList<std::pair<QString, QString>> record;
    auto store = [&record](const char* key, const QString& value) { record.append({QLatin1String(key), value}); };
    // Line n is GetField(reply, lf, n), read in one pass: asking GetField for
    // every n rescans the reply from its start, minutes for a long reply.
    // A line feed at the very start separates nothing.
    qsizetype delim = reply.indexOf(lf, 1);
    qsizetype start = delim >= 0 ? 0 : -1; // no line feed: no line at all
    for (int16_t n = 1; n > 0 && start >= 0; ++n) {
        const QString line = reply.mid(start, (delim >= 0 ? delim : reply.size()) - start);
        if (line.isEmpty())
            break;
        if (delim >= 0) {
            start = delim + 1;
            delim = reply.indexOf(lf, start);
        } else {
            start = -1; // the tail was the last line
        }
        const QString key = GetField(line + eq, eq, 1);
        const QString value = GetField(line + eq, eq, 2);
        if (key == QLatin1String("podjetje"))
            store("Company", value);
        else if (key == QLatin1String("ime"))
            store("Name", value);
        else if (key == QLatin1String("ulica"))
            street = value + crlf;
        else if (key == QLatin1String("kraj"))
            place = value + crlf;
        else if (key == QLatin1String("p_st"))
            postCode = value + u' ';
        else if (key == QLatin1String("p_kraj"))
            postTown = value;
        else if (key == QLatin1String("telefon"))
            store("Phone", value);
        else if (key == QLatin1String("davcna")) {
            if (!value.isEmpty())
                store("TaxNr", value);
        } else if (key == QLatin1String("email"))
            store("Email", value);
    }
    store("Address", street + place + postCode + postTown);
    WriteIniValues(QStringLiteral("User"), record, ConfigIniPath);
}
