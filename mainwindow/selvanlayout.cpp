/*
 * Places the main window's controls for one window size in a single pass, each rectangle hung on
 * one laid out before it: the format bar's bottom sets the order label, that label's bottom the
 * grid, and the grid's right and bottom edges the two total labels.
 */
#include "selvanlayout.h"

namespace {
int RightEdge(const QRect& r) { return r.x() + r.width(); }
int BottomEdge(const QRect& r) { return r.y() + r.height(); }
} // namespace

SelvanLayout LayoutMainWindow(const SelvanLayoutInput& in)
{
    SelvanLayout l;
    const int W = in.window.width();
    const int H = in.window.height();
    l.extraWidth = W - 800;
    l.extraHeight = H - 600;

    l.fxHeader = QRect(QPoint(293, 0), in.header);
    l.picFormat = QRect(FormatBarLeft, FormatBarTop, l.extraWidth + FormatBarExtra, in.formatBarHeight);
    l.lblNarocilo = QRect(QPoint(400, BottomEdge(l.picFormat)), in.narocilo);
    const int gridTop = BottomEdge(l.lblNarocilo);
    // The grid leaves 55 pixels below it; at 800 x 600 with a 31-pixel bar, gridTop is 124 + 31 +
    // 18 = 173 and the height 372.
    l.flgNarocilo = QRect(400, gridTop, l.extraWidth + 385, H - gridTop - 55);
    const int gridRight = RightEdge(l.flgNarocilo);
    const int totalsTop = BottomEdge(l.flgNarocilo) + TotalsGap;
    l.lblZnesek = QRect(QPoint(gridRight - in.znesek.width() - 27, totalsTop), in.znesek);
    l.lblVrednost = QRect(QPoint(gridRight - in.vrednost.width() - in.znesek.width() - 27, totalsTop), in.vrednost);
    l.picBrowser = QRect(19, 115, BrowserWidth, l.extraHeight + 448);
    l.VScroll1 = QRect(RightEdge(l.picBrowser), l.picBrowser.y(), ScrollBarWidth, l.picBrowser.height());
    l.lblFileName = QRect(408, 95, 197, 14);
    l.fxPredogled = QRect(405, 125, l.extraWidth + 375, l.extraHeight + 435);
    return l;
}
