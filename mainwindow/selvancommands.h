#pragma once
// The main window's hot zones and drop-down menus as plain tables: which
// drawn button lies under a point of the window (tested in table order, both
// bounds included, the first match wins) and which items each menu header
// opens. The window (selvancommands.cpp, selvanmenus.cpp) shows and runs
// them; tests read the tables without a screen.

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVector>

// Every command of the main window's hot zones and menu items. Zones and
// items name their command from here; the window runs it through one
// dispatcher (frmSelvan::RunCommand).
enum class SelvanCommand {
    None,
    MenuSelvan,
    MenuFotografije,
    MenuPomoc,
    AddPhotos,
    New,
    Open,
    Save,
    SaveAs,
    SelectAll,
    Deselect,
    PriceList,
    OrderTab,
    PreviewTab,
    Zoom,
    Minimize,
    Maximize,
    Close,
    Send,
    Proxy,
    Help,
    About,
};

// The command's word: the hover button's tag. Empty for None.
QString CommandWord(SelvanCommand command);
// The command a word names (without regard to case); None for another word.
SelvanCommand CommandOfWord(const QString& word);

enum class ZoneCondition {
    Always,
    PreviewShown,      // the preview tab is showing
    PhotoOnOrderTab,   // a current photo exists and the order tab is showing
    PhotoExists,       // a current photo exists
    TotalAboveZero,    // the shown order total is above zero
};

struct SelvanZone {
    int x1, x2, y1, y2;       // window pixels, both bounds included
    ZoneCondition condition;
    int picture;              // hover picture id
    QPoint at;                // where the hover picture goes
    int caption;              // text id printed on it, 0 for none
    QSize box;                // the caption's box from the picture's corner
    SelvanCommand command;
    int tooltip;              // text id of the tooltip, 0 for none
};

struct SelvanZoneState {
    bool previewMode = false;
    bool hasPhoto = false;
    bool totalAboveZero = false;
};

// The zones of a window ExtraWidth / ExtraHeight pixels larger than 800 x 600.
QVector<SelvanZone> SelvanZones(int extraWidth, int extraHeight);
// Index in SelvanZones of the first zone holding p whose condition holds; -1 for none.
int FindSelvanZone(QPointF p, int extraWidth, int extraHeight, const SelvanZoneState& state);

// Header words of the three menus and the order of their items.
inline const QString MenuSelvan = QStringLiteral("Selvan");
inline const QString MenuFotografije = QStringLiteral("Fotografije");
inline const QString MenuPomoc = QStringLiteral("Pomoc");
inline const QString SeparatorCaption = QStringLiteral("  ------------------------  ");

struct SelvanMenuItem {
    int text;                 // text id, 0 for a separator
    SelvanCommand command;    // None for a separator
};

struct SelvanMenu {
    int left = 0;             // panel left in window pixels (top is 37)
    QVector<SelvanMenuItem> items;
};

inline constexpr int MenuPanelTop = 37;

// The menu of a header word (without regard to case); no items for another word.
SelvanMenu SelvanMenuOf(const QString& header);
bool IsMenuHeader(const QString& word);

// `preferred`, or the nearest mix of it with white or black that reads on
// `background` (contrast ratio at least 7), or the better of white and black
// when no mix reaches that.
QColor ReadableOn(const QColor& background, const QColor& preferred);
// WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);
