#pragma once
// Where the main window's controls go at a given window size. Right- and
// bottom-anchored places follow ExtraWidth (W - 800) and ExtraHeight
// (H - 600); the labels above and below the grid hang on the format bar's
// height and on their own sizes, which the caller passes in.

#include <QRect>
#include <QSize>

inline constexpr int FormatBarLeft = 398;
inline constexpr int FormatBarTop = 124;
inline constexpr int FormatBarExtra = 381;  // bar width = ExtraWidth + 381
inline constexpr int BrowserWidth = 339;
inline constexpr int ScrollBarWidth = 17;
inline constexpr int DragStripHeight = 15;  // a press above this row moves the window

// Design-time sizes of the controls whose size the layout keeps.
inline constexpr QSize HeaderSize(420, 50);
inline constexpr QSize NarociloSize(380, 18);
inline constexpr QSize ZnesekSize(260, 18);
// The total's two labels share this height and their top, so "Total:" and the
// amount stand on one baseline in the panel's strip under the grid, above
// the send button.
inline constexpr int TotalsHeight = 15;
inline constexpr int TotalsGap = 1;         // between the grid's bottom edge and the labels

struct SelvanLayoutInput {
    QSize window;             // W x H in pixels
    int formatBarHeight = 31; // 31 or 63
    QSize header = HeaderSize;
    QSize narocilo = NarociloSize;
    QSize vrednost;           // sizes itself to its caption
    QSize znesek = ZnesekSize;
};

struct SelvanLayout {
    int extraWidth = 0;
    int extraHeight = 0;
    QRect fxHeader;
    QRect picFormat;
    QRect lblNarocilo;
    QRect flgNarocilo;
    QRect lblVrednost;
    QRect lblZnesek;
    QRect picBrowser;
    QRect VScroll1;
    QRect lblFileName;
    QRect fxPredogled;        // the preview area
};

SelvanLayout LayoutMainWindow(const SelvanLayoutInput& in);
