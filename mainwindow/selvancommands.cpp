// The main window's drawn buttons: the hot-zone table, the hover button
// picButton, the dispatch of its click, full screen, send and the banner.

#include "selvancommands.h"

#include "formatpanel.h"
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
    EventHook(QObject* parent, Fn fn) : QObject(parent), fn_(std::move(fn)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return fn_(watched, event); }

private:
    Fn fn_;
};

bool IsLeftRelease(QEvent* e, const QWidget* w)
{
    if (e->type() != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    return me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint());
}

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

QVector<SelvanZone> SelvanZones(int E, int F)
{
    using C = ZoneCondition;
    const QSize menuBox(84, 22);
    return {
        {18, 102, 14, 36, C::Always, 1201, {19, 14}, 1001, menuBox, QStringLiteral("Selvan"), 0},
        {106, 190, 14, 36, C::Always, 1201, {106, 14}, 1212, menuBox, QStringLiteral("Fotografije"), 0},
        {192, 276, 14, 36, C::Always, 1201, {192, 14}, 1213, menuBox, QStringLiteral("Pomoc"), 0},
        {35, 182, 68, 89, C::Always, 1204, {35, 67}, 1050, {148, 22}, QStringLiteral("Dodaj"), 0},
        {210, 232, 78, 98, C::Always, 1205, {210, 78}, 0, {}, QStringLiteral("New"), 1041},
        {235, 256, 78, 98, C::Always, 1206, {235, 78}, 0, {}, QStringLiteral("Open"), 1042},
        {260, 282, 78, 98, C::Always, 1207, {260, 78}, 0, {}, QStringLiteral("Save"), 1043},
        {285, 307, 78, 98, C::Always, 1208, {285, 78}, 0, {}, QStringLiteral("SelectAll"), 1044},
        {309, 331, 78, 98, C::Always, 1209, {309, 78}, 0, {}, QStringLiteral("Deselect"), 1045},
        {355, 377, 78, 98, C::Always, 1210, {355, 78}, 0, {}, QStringLiteral("Cenik"), 1046},
        {407, 497, 60, 84, C::PreviewShown, 1211, {407, 60}, 1007, {84, 24}, QStringLiteral("Narocilo"), 0},
        {497, 609, 60, 84, C::PhotoOnOrderTab, 1212, {497, 60}, 1084, {113, 24}, QStringLiteral("Predogled"), 0},
        {E + 686, E + 769, 60, 84, C::PhotoExists, 1211, {E + 686, 60}, 1083, {84, 24}, QStringLiteral("Povecava"), 0},
        {E + 722, E + 744, 9, 29, C::Always, 1214, {E + 722, 9}, 0, {}, QStringLiteral("Minimize"), 0},
        {E + 743, E + 765, 9, 29, C::Always, 1215, {E + 743, 9}, 0, {}, QStringLiteral("Maximize"), 0},
        {E + 764, E + 786, 9, 29, C::Always, 1216, {E + 764, 9}, 0, {}, QStringLiteral("Close"), 0},
        {E + 650, E + 768, F + 564, F + 594, C::TotalAboveZero, 1222, {E + 650, F + 564}, 1085, {113, 22},
         QStringLiteral("Poslji"), 0},
    };
}

int FindSelvanZone(QPointF p, int extraWidth, int extraHeight, const SelvanZoneState& state)
{
    const QVector<SelvanZone> zones = SelvanZones(extraWidth, extraHeight);
    for (int i = 0; i < zones.size(); ++i) {
        const SelvanZone& z = zones[i];
        if (InRange(float(p.x()), int16_t(z.x1), int16_t(z.x2)) && InRange(float(p.y()), int16_t(z.y1), int16_t(z.y2))
            && Holds(state, z.condition))
            return i;
    }
    return -1;
}

void frmSelvan::SetUpCommands()
{
    // Moves over the bare window run the hot-zone test; moves over other
    // controls do not reach it as the window's own.
    setMouseTracking(true);
    picButton_->setMouseTracking(true);
    installEventFilter(new EventHook(this, [this](QObject*, QEvent* e) {
        if (e->type() != QEvent::MouseMove)
            return false;
        const QPointF pos = static_cast<QMouseEvent*>(e)->position();
        if (!childAt(pos.toPoint()))
            RunGuarded([&] { HotZoneTest(pos); });
        return false;
    }));
    picButton_->installEventFilter(new EventHook(this, [this](QObject*, QEvent* e) {
        switch (e->type()) {
        case QEvent::MouseMove:
            RunGuarded([&] { picButton_MouseMove(); });
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press on the hover button is its own, never a window drag.
            return true;
        case QEvent::MouseButtonRelease:
            if (IsLeftRelease(e, picButton_))
                RunGuarded([&] { picButton_Click(); });
            return true;
        default:
            return false;
        }
    }));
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
        if (e->type() != QEvent::MouseButtonPress || !picMenu_->isVisible() || !watched->isWidgetType())
            return false;
        // A press the panel ignores comes here again for each parent: judge it by where it is.
        const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (static_cast<QWidget*>(watched)->window() == this && !picMenu_->rect().contains(picMenu_->mapFromGlobal(global)))
            picMenu_->hide();
        return false;
    }));
    qApp->installEventFilter(appFilters_.last());
}

bool frmSelvan::TotalAboveZero() const { return ReadMoney(lblZnesek_->text()).value_or(0) > 0; }

void frmSelvan::HotZoneTest(QPointF pos)
{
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
    const SelvanZone zone = SelvanZones(ExtraWidth_, ExtraHeight_)[index];
    QImage face = ResBitmap(zone.picture).convertToFormat(QImage::Format_RGB32);
    if (face.isNull()) {
        face = QImage(QSize(zone.x2 - zone.x1 + 1, zone.y2 - zone.y1 + 1), QImage::Format_RGB32);
        face.fill(Qt::lightGray);
    }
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
    picButtonTag_ = zone.tag;
    if (zone.tooltip)
        picButton_->setToolTip(ResText(zone.tooltip));
}

void frmSelvan::picButton_MouseMove()
{
    if (picButtonTag_.compare(lastHoverTag_, Qt::CaseInsensitive) == 0)
        return;
    lastHoverTag_ = picButtonTag_;
    if (picMenu_->isVisible() && IsMenuHeader(picButtonTag_))
        ShowMenu(picButtonTag_);
}

void frmSelvan::picButton_Click()
{
    picButton_->hide();
    picMenu_->hide();
    RunButtonCommand(picButtonTag_);
}

void frmSelvan::RunButtonCommand(const QString& word)
{
    auto is = [&word](const char* w) { return word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    if (IsMenuHeader(word))
        ShowMenu(word);
    else if (is("Dodaj"))
        AddPicturesDialog();
    else if (is("New"))
        NewOrder();
    else if (is("Open"))
        OpenOrder();
    else if (is("Save"))
        SaveOrderCommand();
    else if (is("SelectAll"))
        SelectAll();
    else if (is("Deselect"))
        DeselectAll();
    else if (is("Cenik")) {
        if (Hooks().showPriceList)
            Hooks().showPriceList(*this);
    } else if (is("Narocilo"))
        ShowOrderTab();
    else if (is("Predogled"))
        ShowPreviewTab();
    else if (is("Povecava")) {
        if (Hooks().showZoom && !fileNameTag_.isEmpty())
            Hooks().showZoom(*this, GetField(fileNameTag_, QStringLiteral("|"), 1));
    } else if (is("Minimize"))
        showMinimized();
    else if (is("Maximize"))
        ToggleFullScreen();
    else if (is("Close"))
        CloseProgram();
    else if (is("Poslji"))
        SendOrder();
}

void frmSelvan::ToggleFullScreen()
{
    picFormat_->hide();
    hide();
    QCoreApplication::processEvents();
    const QSize before = size();
    const QRect area = screen() ? screen()->geometry() : QRect(0, 0, SkinBaseWidth, SkinBaseHeight);
    if (height() != area.height()) {
        setGeometry(area);
    } else {
        resize(SkinBaseWidth, SkinBaseHeight);
        move(area.x() + (area.width() - SkinBaseWidth) / 2, area.y() + (area.height() - SkinBaseHeight) / 2);
    }
    show();
    // Same size (a screen of exactly 800 x 600): no resize comes to redraw and show the bar again.
    if (size() == before)
        Form_Resize();
}

void frmSelvan::SendOrder()
{
    if (!TotalAboveZero())
        return;
    if (!LabIniRefreshed) {
        if (ShowResMessage(1054, MsgIcon::Question, NlMode::AnyCase, MsgButtons::YesNo) != MsgResult::Yes)
            return;
        bool ok;
        {
            frmOsvezi download;
            ok = download.DownloadIni();
        }
        if (!ok) {
            ShowResMessage(1055, MsgIcon::Information, NlMode::AsLoaded);
            return;
        }
        ShowResMessage(1056, MsgIcon::None, NlMode::AsLoaded);
        LabIniRefreshed = true;
        WriteIniValue(QStringLiteral("General"), QStringLiteral("RefreshDate"), RefreshDateText(seams().now().date()),
                      ConfigIniPath);
        LoadLabSettings();
        // Re-prices the order (message 1057 when a line changed) and lets
        // the format bar follow the new formats.
        LabSettingsReloaded();
        // Lines of formats the lab no longer offers are gone: an order left
        // empty is not sent.
        if (!TotalAboveZero())
            return;
    }
    if (Hooks().startCheckout)
        Hooks().startCheckout(*this);
}

void frmSelvan::fxHeader_Click()
{
    if (!bannerTag_.isEmpty())
        ShellOpen(this, bannerTag_);
}
