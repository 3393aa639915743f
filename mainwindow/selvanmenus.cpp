// The drop-down menus of the main window: a panel picMenu filled with label
// elements built anew for each menu, highlighted under the mouse and run by
// each item's tag.

#include "selvancommands.h"

#include "frmselvan.h"
#include "helpers.h"
#include "loadres.h"
#include "ordergrid.h"
#include "seams.h"
#include "windowhooks.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Set on each element by ShowMenu and read back by lblMenu_MouseMove and lblMenu_Click; spacers
// and separators carry None.
constexpr char CommandProperty[] = "Command"; // the item's SelvanCommand as an int
// Added to each item's text advance for its width and to the font height in menuTemplateHeight;
// paintEvent indents the caption by half of it.
constexpr int ItemPadding = 4; // a one-pixel border and one pixel of air on each side

// One element of an open menu: its caption on its background inside a black
// single border, reporting moves and clicks to the window.
class MenuElement : public QLabel {
public:
    MenuElement(QWidget* parent, frmSelvan* owner, int index) : QLabel(parent), owner_(owner), index_(index)
    {
        setObjectName(QStringLiteral("lblMenu(%1)").arg(index));
        setMouseTracking(true);
        setAutoFillBackground(true);
    }

protected:
    // Background and caption come from the palette SetColours sets; the black frame is shrunk by
    // one pixel so its right and bottom lines fall inside the widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(ItemPadding / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        e->accept();
        RunGuarded([this] { owner_->lblMenu_MouseMove(index_); });
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        // Acts only on a left-button release still inside the element, so dragging off an item
        // runs nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            RunGuarded([this] { owner_->lblMenu_Click(index_); });
    }

private:
    frmSelvan* owner_;
    int index_;
};

void SetColours(QWidget* w, const QColor& back, const QColor& text)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
}

// WCAG relative luminance: each sRGB channel linearised, then weighted; white gives 1, black 0.
double Luminance(const QColor& c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

QColor Mix(const QColor& a, const QColor& b, double t)
{
    auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()));
}
} // namespace

// The order of the arguments does not matter; black against white gives 1.05 / 0.05 = 21, equal
// colours 1.
double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& preferred)
{
    // Small menu text: aim for 7:1.
    constexpr double Enough = 7.0;
    if (ContrastRatio(preferred, background) >= Enough)
        return preferred;
    const QColor white(Qt::white), black(Qt::black);
    // Mixes head toward whichever of white or black stands out more on the background; on black
    // that is white.
    const QColor toward = ContrastRatio(white, background) >= ContrastRatio(black, background) ? white : black;
    // Tries 5% steps away from the preferred colour; step 20 is the pure extreme itself, so the
    // final return is reached only when even that stays under 7.
    for (int step = 1; step <= 20; ++step) {
        const QColor c = Mix(preferred, toward, step / 20.0);
        if (ContrastRatio(c, background) >= Enough)
            return c;
    }
    return toward;
}

bool IsMenuHeader(const QString& word)
{
    for (const QString& h : {MenuSelvan, MenuFotografije, MenuPomoc})
        if (word.compare(h, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Headers match without regard to case; left is the panel's x, and an unknown header gives left 0
// and no items, so ShowMenu shows only the two spacers.
SelvanMenu SelvanMenuOf(const QString& header)
{
    using K = SelvanCommand;
    const SelvanMenuItem separator{0, K::None};
    if (header.compare(MenuSelvan, Qt::CaseInsensitive) == 0)
        return {19,
                {{1041, K::New},
                 {1042, K::Open},
                 {1043, K::Save},
                 {1047, K::SaveAs},
                 {1046, K::PriceList},
                 separator,
                 {1048, K::Proxy},
                 separator,
                 {1049, K::Close}}};
    if (header.compare(MenuFotografije, Qt::CaseInsensitive) == 0)
        return {108, {{1050, K::AddPhotos}, {1044, K::SelectAll}, {1045, K::Deselect}}};
    if (header.compare(MenuPomoc, Qt::CaseInsensitive) == 0)
        return {194, {{1051, K::Help}, {1052, K::About}}};
    return {};
}

// One item's height: the font's line height plus the padding; the spacers above and below take
// half of it each.
int frmSelvan::menuTemplateHeight() const { return QFontMetrics(lblMenu0_->font()).height() + ItemPadding; }

QLabel* frmSelvan::menuElement(int index) const
{
    return index >= 1 && index <= lblMenu_.size() ? lblMenu_[index - 1] : nullptr;
}

void frmSelvan::ShowMenu(const QString& header)
{
    // Text 997 colours the frame and would colour the captions too; on the
    // black items and the highlight they are kept readable.
    const QColor theme = OrderGrid::VbColour(themeNumber_);
    const QColor itemText = ReadableOn(Qt::black, theme);

    for (QLabel* element : std::as_const(lblMenu_)) {
        element->hide();
        // Deleted later: this may run inside one of the elements' own handlers.
        element->deleteLater();
    }
    lblMenu_.clear();

    const SelvanMenu menu = SelvanMenuOf(header);
    const int h = menuTemplateHeight();
    const QFontMetrics fm(lblMenu0_->font());
    auto create = [&](const QString& caption, SelvanCommand command) {
        auto* element = new MenuElement(picMenu_, this, int(lblMenu_.size()) + 1);
        element->setFont(lblMenu0_->font());
        element->setText(caption);
        element->setProperty(CommandProperty, int(command));
        SetColours(element, Qt::black, itemText);
        lblMenu_.append(element);
        return element;
    };

    // lblMenu_ holds, in order, a blank top spacer, one element per item (separators with the
    // dashed caption), then a blank bottom spacer.
    QLabel* top = create(QString(), SelvanCommand::None);
    for (const SelvanMenuItem& item : menu.items) {
        const bool separator = item.command == SelvanCommand::None;
        create(separator ? SeparatorCaption : QStringLiteral("  ") + ResText(item.text) + QStringLiteral("  "),
               item.command);
    }
    picMenu_->move(menu.left, MenuPanelTop);
    QLabel* bottom = create(QString(), SelvanCommand::None);

    top->setGeometry(2, 1, lblMenu0_->width(), h / 2);
    int widest = 0;
    QLabel* previous = top;
    // Stacks the items under the top spacer, each as wide as its caption plus padding, tracking
    // the widest.
    for (int i = 1; i + 1 < lblMenu_.size(); ++i) {
        QLabel* item = lblMenu_[i];
        item->setGeometry(2, previous->y() + previous->height(), fm.horizontalAdvance(item->text()) + ItemPadding, h);
        widest = std::max(widest, item->width());
        previous = item;
    }
    // The sizes above apply at once: no event pump here, where a queued move
    // over another header could rebuild the menu under this call.
    for (QLabel* element : std::as_const(lblMenu_)) {
        // Every element, spacers included, takes the widest item's width so frames and highlight
        // line up.
        element->resize(widest, element->height());
        element->show();
    }
    bottom->setGeometry(2, previous->y() + previous->height(), widest, h / 2);
    // Items of h each, two half-height spacers and the 1-pixel top offset fit inside; for 9 items
    // at h 20 the bottom spacer ends at 201 and the panel is 10 * 20 + 3 = 203 high.
    picMenu_->resize(widest + 4, int(menu.items.size() + 1) * h + 3);
    picMenu_->show();
    picMenu_->raise();
}

void frmSelvan::lblMenu_MouseMove(int index)
{
    // The index is stored before the range check, so further moves within one element, spacers
    // included, do nothing.
    if (index == lastMenuIndex_)
        return;
    lastMenuIndex_ = index;
    // Indices 1 and size are the top and bottom spacers: moving over them leaves the last
    // highlight as it was.
    if (index <= 1 || index >= lblMenu_.size())
        return;
    const QColor theme = OrderGrid::VbColour(themeNumber_);
    const QColor itemText = ReadableOn(Qt::black, theme);
    for (QLabel* element : std::as_const(lblMenu_))
        SetColours(element, Qt::black, itemText);
    QLabel* element = lblMenu_[index - 1];
    if (SelvanCommand(element->property(CommandProperty).toInt()) == SelvanCommand::None)
        return;
    // The item under the mouse gets the theme colour behind it and text readable on it, black
    // preferred; separators keep the plain colours from the reset above.
    SetColours(element, theme, ReadableOn(theme, Qt::black));
}

void frmSelvan::lblMenu_Click(int index)
{
    const QLabel* element = menuElement(index);
    const auto command = element ? SelvanCommand(element->property(CommandProperty).toInt()) : SelvanCommand::None;
    RunCommand(command);
    // Hidden after the command, whatever it was; a click on a spacer or separator runs None and
    // only closes the menu.
    picMenu_->hide();
}
