// The main window's drawn buttons: the hot-zone table, the hover button
// picButton, the dispatch of its click, full screen, send and the banner.

#include "selvancommands.h"

#include "aboutbox.h"
#include "formatpanel.h"
#include "frmproxy.h"
#include "frmselvan.h"
#include "globals.h"
#include "helpers.h"
#include "labdownload.h"
#include "labsettings.h"
#include "loadres.h"
#include "messages.h"
#include "seams.h"
#include "selvanskin.h"
#include "settings.h"
#include "windowhooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <functional>

namespace {
// Forwards the events of the objects it watches to one function; true eats the event.
class EventHook : public QObject {
public:
    using Fn = std::function<bool(QObject*, QEvent*)>;
    // Keeps the function given here and installs nothing itself: the caller installs the hook on a
    // widget or on qApp, and the window as parent deletes it.
    EventHook(QObject* parent, Fn fn) : QObject(parent), fn_(std::move(fn)) {}

protected:
    // The function's result is returned as is, so a hook that returns true stops the event from
    // reaching the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override { return fn_(watched, event); }

private:
    Fn fn_;
};

// Counts only a left-button release that ends inside the widget, so a press dragged off the
// control and released outside it runs no command.
bool IsLeftRelease(QEvent* e, const QWidget* w)
{
    if (e->type() != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    return me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint());
}

// Turns one zone condition into a yes or no from the state snapshot that HotZoneTest fills in;
// PhotoOnOrderTab needs a photo and the order tab, not the preview.
bool Holds(const SelvanZoneState& s, ZoneCondition c)
{
    switch (c) {
    case ZoneCondition::Always: return true;
    case ZoneCondition::PreviewShown: return s.previewMode;
    case ZoneCondition::PhotoOnOrderTab: return s.hasPhoto && !s.previewMode;
    case ZoneCondition::PhotoExists: return s.hasPhoto;
    case ZoneCondition::TotalAboveZero: return s.totalAboveZero;
    }
    return false;
}
} // namespace

namespace {
// Pairs each command with the word that ButtonTag and RunButtonCommand use for it.
struct CommandName {
    SelvanCommand command;
    const char* word;
};
// The one list of command words; the menu headers' words are the menus' own.
constexpr CommandName CommandNames[] = {
    {SelvanCommand::MenuSelvan, "Selvan"},     {SelvanCommand::MenuFotografije, "Fotografije"},
    {SelvanCommand::MenuPomoc, "Pomoc"},       {SelvanCommand::AddPhotos, "Dodaj"},
    {SelvanCommand::New, "New"},               {SelvanCommand::Open, "Open"},
    {SelvanCommand::Save, "Save"},             {SelvanCommand::SaveAs, "SaveAs"},
    {SelvanCommand::SelectAll, "SelectAll"},   {SelvanCommand::Deselect, "Deselect"},
    {SelvanCommand::PriceList, "Cenik"},       {SelvanCommand::OrderTab, "Narocilo"},
    {SelvanCommand::PreviewTab, "Predogled"},  {SelvanCommand::Zoom, "Povecava"},
    {SelvanCommand::Minimize, "Minimize"},     {SelvanCommand::Maximize, "Maximize"},
    {SelvanCommand::Close, "Close"},           {SelvanCommand::Send, "Poslji"},
    {SelvanCommand::Proxy, "Proxy"},           {SelvanCommand::Help, "Help"},
    {SelvanCommand::About, "About"},
};
} // namespace

// Searches the table in order; a command missing from the table gives an empty string.
QString CommandWord(SelvanCommand command)
{
    for (const CommandName& n : CommandNames)
        if (n.command == command)
            return QLatin1String(n.word);
    return {};
}

// Case-insensitive, so "poslji" gives Send; an unknown word gives None, which RunCommand ignores.
SelvanCommand CommandOfWord(const QString& word)
{
    for (const CommandName& n : CommandNames)
        if (word.compare(QLatin1String(n.word), Qt::CaseInsensitive) == 0)
            return n.command;
    return SelvanCommand::None;
}

// Each entry is x1, x2, y1, y2, condition, bitmap resource, top-left of the button, caption
// resource, caption box, command and tooltip resource; 0 means no caption or no tooltip. E and F
// shift zones that follow the right and bottom edges: with E = 200 the Close zone spans x 964 to
// 986.
QVector<SelvanZone> SelvanZones(int E, int F)
{
    using C = ZoneCondition;
    using K = SelvanCommand;
    // The three menu headers share one caption box of 84 x 22.
    const QSize menuBox(84, 22);
    return {
        {18, 102, 14, 36, C::Always, 1201, {19, 14}, 1001, menuBox, K::MenuSelvan, 0},
        {106, 190, 14, 36, C::Always, 1201, {106, 14}, 1212, menuBox, K::MenuFotografije, 0},
        {192, 276, 14, 36, C::Always, 1201, {192, 14}, 1213, menuBox, K::MenuPomoc, 0},
        {35, 182, 68, 89, C::Always, 1204, {35, 67}, 1050, {148, 22}, K::AddPhotos, 0},
        {210, 232, 78, 98, C::Always, 1205, {210, 78}, 0, {}, K::New, 1041},
        {235, 256, 78, 98, C::Always, 1206, {235, 78}, 0, {}, K::Open, 1042},
        {260, 282, 78, 98, C::Always, 1207, {260, 78}, 0, {}, K::Save, 1043},
        {285, 307, 78, 98, C::Always, 1208, {285, 78}, 0, {}, K::SelectAll, 1044},
        {309, 331, 78, 98, C::Always, 1209, {309, 78}, 0, {}, K::Deselect, 1045},
        {355, 377, 78, 98, C::Always, 1210, {355, 78}, 0, {}, K::PriceList, 1046},
        {407, 497, 60, 84, C::PreviewShown, 1211, {407, 60}, 1007, {84, 24}, K::OrderTab, 0},
        {497, 609, 60, 84, C::PhotoOnOrderTab, 1212, {497, 60}, 1084, {113, 24}, K::PreviewTab, 0},
        {E + 686, E + 769, 60, 84, C::PhotoExists, 1211, {E + 686, 60}, 1083, {84, 24}, K::Zoom, 0},
        {E + 722, E + 744, 9, 29, C::Always, 1214, {E + 722, 9}, 0, {}, K::Minimize, 0},
        {E + 743, E + 765, 9, 29, C::Always, 1215, {E + 743, 9}, 0, {}, K::Maximize, 0},
        {E + 764, E + 786, 9, 29, C::Always, 1216, {E + 764, 9}, 0, {}, K::Close, 0},
        {E + 650, E + 768, F + 564, F + 594, C::TotalAboveZero, 1222, {E + 650, F + 564}, 1085, {113, 22}, K::Send,
         0},
    };
}

// The zone list is rebuilt for each call, so the offsets always match the current window size.
int FindSelvanZone(QPointF p, int extraWidth, int extraHeight, const SelvanZoneState& state)
{
    const QVector<SelvanZone> zones = SelvanZones(extraWidth, extraHeight);
    for (int i = 0; i < zones.size(); ++i) {
        const SelvanZone& z = zones[i];
        // Zones are tried in list order and the first match wins: Minimize (E+722 to E+744) comes
        // before Maximize (E+743 to E+765), so it takes any point both ranges accept. The two tab
        // zones meet at x 497, but their conditions exclude each other.
        if (InRange(float(p.x()), int16_t(z.x1), int16_t(z.x2)) && InRange(float(p.y()), int16_t(z.y1), int16_t(z.y2))
            && Holds(state, z.condition))
            return i;
    }
    // -1 means no zone, and HotZoneTest then hides the hover button.
    return -1;
}

void frmSelvan::SetUpCommands()
{
    // Moves over the bare window run the hot-zone test; moves over other
    // controls do not reach it as the window's own.
    setMouseTracking(true);
    picButton_->setMouseTracking(true);
    // The hook sees the window's own mouse moves and passes them on untouched.
    installEventFilter(new EventHook(this, [this](QObject*, QEvent* e) {
        if (e->type() != QEvent::MouseMove)
            return false;
        const QPointF pos = static_cast<QMouseEvent*>(e)->position();
        // Without a child under the pointer the move is over the bare skin; over any control the
        // test is skipped and the button keeps its last state.
        if (!childAt(pos.toPoint()))
            RunGuarded([&] { HotZoneTest(pos); });
        return false;
    }));
    picButton_->installEventFilter(new EventHook(this, [this](QObject*, QEvent* e) {
        switch (e->type()) {
        case QEvent::MouseMove:
            RunGuarded([&] { picButton_MouseMove(); });
            // Eaten, so the label itself never sees moves that the hook has handled.
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press on the hover button is its own, never a window drag.
            return true;
        case QEvent::MouseButtonRelease:
            // The release is eaten whether or not it counts as a click.
            if (IsLeftRelease(e, picButton_))
                RunGuarded([&] { picButton_Click(); });
            return true;
        default:
            return false;
        }
    }));
    // As with the hover button, presses on the banner are eaten and only a left release inside it
    // acts.
    fxHeader_->installEventFilter(new EventHook(this, [this](QObject*, QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            return true;
        if (e->type() != QEvent::MouseButtonRelease)
            return false;
        if (IsLeftRelease(e, fxHeader_))
            RunGuarded([&] { fxHeader_Click(); });
        return true;
    }));
    // A press anywhere else in the window closes an open menu.
    appFilters_.append(new EventHook(this, [this](QObject* watched, QEvent* e) {
        // A press held back by the browser's filter (an order command runs) closes nothing.
        if (e->type() != QEvent::MouseButtonPress || !picMenu_->isVisible() || !watched->isWidgetType()
            || OrderBusy())
            return false;
        // A press the panel ignores comes here again for each parent: judge it by where it is.
        const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        // The press is checked in the menu's own coordinates, so a press inside the open menu
        // leaves it open.
        if (static_cast<QWidget*>(watched)->window() == this && !picMenu_->rect().contains(picMenu_->mapFromGlobal(global)))
            picMenu_->hide();
        return false;
    }));
    // Installed on the application so that presses on any control of the window reach it, not only
    // presses on the bare window.
    qApp->installEventFilter(appFilters_.last());
}

// Reads the total shown in the label; text that ReadMoney cannot read counts as zero, which hides
// the Send zone and stops SendOrder.
bool frmSelvan::TotalAboveZero() const { return ReadMoney(lblZnesek_->text()).value_or(0) > 0; }

void frmSelvan::HotZoneTest(QPointF pos)
{
    // Cleared first so that a zone without a tooltip does not keep the previous zone's text.
    picButton_->setToolTip(QString());
    SelvanZoneState state;
    state.previewMode = PreviewMode_;
    state.hasPhoto = !fileNameTag_.isEmpty();
    state.totalAboveZero = TotalAboveZero();
    const int index = FindSelvanZone(pos, ExtraWidth_, ExtraHeight_, state);
    if (index < 0) {
        // The tag stays, but a hidden button cannot be clicked.
        picButton_->hide();
        picFormat_->hoverButton()->hide();
        return;
    }
    // Same offsets as the search, so the index names the same entry.
    const SelvanZone zone = SelvanZones(ExtraWidth_, ExtraHeight_)[index];
    QImage face = ResBitmap(zone.picture).convertToFormat(QImage::Format_RGB32);
    if (face.isNull()) {
        // A missing bitmap becomes a light grey face the size of the zone: New (210 to 232, 78 to
        // 98) gives 23 x 21 pixels.
        face = QImage(QSize(zone.x2 - zone.x1 + 1, zone.y2 - zone.y1 + 1), QImage::Format_RGB32);
        face.fill(Qt::lightGray);
    }
    // The caption is drawn into the box at the face's top-left corner, for example 84 x 22 for a
    // menu header.
    if (zone.caption)
        PrintCaption(face, QRect(QPoint(0, 0), zone.box), ResText(zone.caption));
    picButton_->setPixmap(QPixmap::fromImage(face));
    picButton_->resize(face.size());
    picButton_->move(zone.at);
    picButton_->show();
    picButton_->raise();
    // An open menu stays above the hover button.
    if (picMenu_->isVisible())
        picMenu_->raise();
    // picButton_Click runs this command and ButtonTag names it.
    picButtonCommand_ = zone.command;
    if (zone.tooltip)
        picButton_->setToolTip(ResText(zone.tooltip));
}

void frmSelvan::picButton_MouseMove()
{
    // Only a change of the hovered command acts, so repeated moves over one button do nothing
    // more.
    if (picButtonCommand_ == lastHoverCommand_)
        return;
    lastHoverCommand_ = picButtonCommand_;
    // While a menu is open, moving onto another header opens that header's menu, so menus follow
    // the pointer along the header row.
    if (picMenu_->isVisible() && IsMenuHeader(ButtonTag()))
        ShowMenu(ButtonTag());
}

void frmSelvan::picButton_Click()
{
    // Both are hidden before the command runs, so a dialog the command opens does not leave them
    // showing.
    picButton_->hide();
    picMenu_->hide();
    RunCommand(picButtonCommand_);
}

QString frmSelvan::ButtonTag() const { return CommandWord(picButtonCommand_); }

// Lets callers such as menu items run commands by their word.
void frmSelvan::RunButtonCommand(const QString& word) { RunCommand(CommandOfWord(word)); }

void frmSelvan::RunCommand(SelvanCommand command)
{
    // Nothing runs nested inside a command that changes the order.
    if (command == SelvanCommand::None || OrderBusy())
        return;
    // Any open copies edit is written before a command can change or reload the order.
    commitPendingEdit();
    switch (command) {
    case SelvanCommand::None: break;
    case SelvanCommand::MenuSelvan:
    case SelvanCommand::MenuFotografije:
    case SelvanCommand::MenuPomoc: ShowMenu(CommandWord(command)); break;
    case SelvanCommand::AddPhotos: AddPicturesDialog(); break;
    case SelvanCommand::New: NewOrder(); break;
    case SelvanCommand::Open: OpenOrder(); break;
    case SelvanCommand::Save: SaveOrderCommand(); break;
    case SelvanCommand::SaveAs: SaveOrderAs(); break;
    case SelvanCommand::SelectAll: SelectAll(); break;
    case SelvanCommand::Deselect: DeselectAll(); break;
    case SelvanCommand::PriceList:
        if (Hooks().showPriceList)
            Hooks().showPriceList(*this);
        break;
    case SelvanCommand::OrderTab: ShowOrderTab(); break;
    case SelvanCommand::PreviewTab: ShowPreviewTab(); break;
    case SelvanCommand::Zoom: ShowZoom(); break;
    case SelvanCommand::Minimize: showMinimized(); break;
    case SelvanCommand::Maximize: ToggleFullScreen(); break;
    case SelvanCommand::Close: CloseProgram(); break;
    case SelvanCommand::Send: SendOrder(); break;
    case SelvanCommand::Proxy: {
        frmProxy dialog(this);
        dialog.exec();
        break;
    }
    case SelvanCommand::Help: OpenOrSay(this, ResText(998)); break;
    case SelvanCommand::About: {
        AboutBox dialog(this);
        dialog.exec();
        break;
    }
    }
}

// Switches on the height alone: a window shorter than the screen takes the whole screen, and one
// as tall as the screen goes back to the base size, centred on that screen.
void frmSelvan::ToggleFullScreen()
{
    picFormat_->hide();
    hide();
    QCoreApplication::processEvents();
    const QSize before = size();
    // Without a screen the base size stands in as the area, starting at 0, 0.
    const QRect area = screen() ? screen()->geometry() : QRect(0, 0, SkinBaseWidth, SkinBaseHeight);
    if (height() != area.height()) {
        setGeometry(area);
    } else {
        // Centring example: a 1024-wide screen and an 800-wide base give x = (1024 - 800) / 2 =
        // 112.
        resize(SkinBaseWidth, SkinBaseHeight);
        move(area.x() + (area.width() - SkinBaseWidth) / 2, area.y() + (area.height() - SkinBaseHeight) / 2);
    }
    show();
    // Same size (a screen of exactly 800 x 600): no resize comes to redraw and show the bar again.
    if (size() == before)
        Form_Resize();
}

// Nothing is sent for an empty or zero total; the zone is hidden then too.
void frmSelvan::SendOrder()
{
    if (!TotalAboveZero())
        return;
    // The lab settings are downloaded at most once per run: the flag is set only after a
    // successful download.
    if (!LabIniRefreshed) {
        if (ShowResMessage(1054, MsgIcon::Question, NlMode::AnyCase, MsgButtons::YesNo) != MsgResult::Yes)
            return;
        bool ok;
        {
            // The block ends the download object's life before any message is shown.
            frmOsvezi download;
            ok = download.DownloadIni();
        }
        if (!ok) {
            ShowResMessage(1055, MsgIcon::Information, NlMode::AsLoaded);
            return;
        }
        ShowResMessage(1056, MsgIcon::None, NlMode::AsLoaded);
        // The refresh date is stored only after a successful download.
        LabIniRefreshed = true;
        WriteIniValue(QStringLiteral("General"), QStringLiteral("RefreshDate"), RefreshDateText(seams().now().date()),
                      ConfigIniPath);
        // The reload re-prices the order (message 1057 when a line changed)
        // and lets the format bar follow the new formats.
        LoadLabSettings();
        // Lines of formats the lab no longer offers are gone: an order left
        // empty is not sent.
        if (!TotalAboveZero())
            return;
    }
    // Checkout runs only when the hook is set; without it the send ends silently.
    if (Hooks().startCheckout)
        Hooks().startCheckout(*this);
}

// An empty banner tag opens nothing.
void frmSelvan::fxHeader_Click()
{
    if (!bannerTag_.isEmpty())
        OpenOrSay(this, bannerTag_);
}
