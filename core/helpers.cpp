/*
 * Collects small stateless helpers for splitting delimited text, path parts, grid cell editing,
 * key filtering, window dragging, opening documents or web addresses, top-most windows and busy
 * waiting. Most are independent. ShowCellEditor and EditKeyDown work as a pair around one line
 * editor laid over a grid. ManualMove is the fallback that DragWindow uses when the platform
 * cannot move a window itself. ShellOpen checks each target before handing it to
 * seams().openExternal. OpenOrSay adds a warning through SayNotOpened when that fails.
 */
#include "helpers.h"

#include "globals.h"
#include "loadres.h"
#include "seams.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QWindow>

// The int16_t bounds are promoted to float for the comparison. A NaN value fails both comparisons
// and gives false.
bool InRange(float value, int16_t lo, int16_t hi) { return lo <= value && value <= hi; }

QString GetField(const QString& text, const QString& delimiter, int16_t n)
{
    if (text.isEmpty() || n < 1 || delimiter.isEmpty())
        return QString();
    // An occurrence at the first character never separates: searching starts at the second.
    qsizetype prev = text.indexOf(delimiter, 1, Qt::CaseInsensitive);
    if (prev < 0)
        return QString();
    if (n == 1)
        return text.left(prev);
    // Worked example for "a;b;c" split on ";": prev is 1. For n=2, next is 3 and the result is
    // "b". For n=3, prev moves to 3, next is -1, and the rest "c" is returned. For n=4, the loop
    // runs out at k=3 and returns empty.
    for (int k = 2;; ++k) {
        const qsizetype next = text.indexOf(delimiter, prev + 1, Qt::CaseInsensitive);
        if (k == n)
            return next < 0 ? text.mid(prev + 1) : text.mid(prev + 1, next - prev - 1);
        if (next < 0)
            return QString();
        prev = next;
    }
}

int16_t CountOccurrences(const QString& text, const QString& find, int32_t compare)
{
    if (find.isEmpty())
        return 0;
    const Qt::CaseSensitivity cs = compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int16_t count = 0;
    // Each search restarts one character after the last match, so "aaa" holds "aa" twice. Stopping
    // at 32767 keeps the int16_t count from overflowing.
    for (qsizetype at = text.indexOf(find, 0, cs); at >= 0 && count < 32767;
         at = text.indexOf(find, at + 1, cs))
        ++count;
    return count;
}

namespace {
qsizetype lastSeparator(const QString& path)
{
    // Gives -1 when the path has neither separator, which lets both callers fall back to the whole
    // text or to empty.
    return qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}
} // namespace

QString TrimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    // Only U+0020 counts as a blank. The end index never passes the start, so an all-blank text
    // gives empty.
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

QString FileNamePart(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString FolderPart(const QString& path)
{
    const qsizetype sep = lastSeparator(path);
    return sep < 0 ? QString() : path.left(sep + 1);
}

void EditKeyDown(QWidget* target, QWidget* editBox, int16_t KeyCode, int16_t /*Shift*/)
{
    switch (KeyCode) {
    case KeyCodeEscape:
        if (editBox)
            editBox->hide();
        if (target)
            target->setFocus();
        break;
    case KeyCodeEnter:
    case KeyCodeUp:
    case KeyCodeDown:
        if (target)
            target->setFocus();
        break;
    default:
        break;
    }
}

void ShowCellEditor(QAbstractItemView* grid, QLineEdit* editBox, int16_t KeyAscii)
{
    if (!grid || !editBox)
        return;
    const QModelIndex cell = grid->currentIndex();
    const QVariant cellFont = cell.isValid() ? cell.data(Qt::FontRole) : QVariant();
    // The cell's own FontRole wins; the grid's font is used when the cell has none.
    const QFont source = cellFont.isValid() ? cellFont.value<QFont>() : grid->font();
    QFont f = editBox->font();
    f.setFamily(source.family());
    // A font set in pixels reports a point size of -1, so its pixel size is copied instead.
    if (source.pointSizeF() > 0)
        f.setPointSizeF(source.pointSizeF());
    else if (source.pixelSize() > 0)
        f.setPixelSize(source.pixelSize());
    f.setBold(source.bold());
    f.setItalic(source.italic());
    editBox->setFont(f);

    QRect r = grid->visualRect(cell);
    // The cell's viewport position goes through global coordinates into the editor's parent, so
    // placement holds for any parent widget.
    QPoint topLeft = grid->viewport()->mapToGlobal(r.topLeft());
    if (QWidget* parent = editBox->parentWidget())
        topLeft = parent->mapFromGlobal(topLeft);
    // The 1-pixel inset keeps the cell's grid lines visible. A cell under 2 pixels gives a size of
    // 0 rather than a negative one.
    editBox->setGeometry(topLeft.x() + 1, topLeft.y() + 1, qMax(0, r.width() - 2), qMax(0, r.height() - 2));

    editBox->setProperty(CellEditorRowProperty, cell.isValid() ? cell.row() : -1);
    editBox->show();
    editBox->raise();
    // For example, 65 starts the text as "A" with the caret after it. Space (32), control codes
    // and 0 show the cell's text selected instead.
    if (KeyAscii < 0 || KeyAscii > 32) {
        editBox->setText(QString(QChar(char16_t(uint16_t(KeyAscii)))));
        editBox->setCursorPosition(1);
    } else {
        editBox->setText(cell.data(Qt::DisplayRole).toString());
        editBox->selectAll();
    }
    editBox->setFocus();
}

int16_t FilterKey(int16_t KeyAscii, const QString& allowed, bool allowBackspace)
{
    if (allowBackspace && KeyAscii == KeyAsciiBackspace)
        return KeyAscii;
    const QString typed{QChar(char16_t(uint16_t(KeyAscii)))};
    // Both sides are upper-cased, so "abc" admits both 'a' and 'A'. Backspace passes the test
    // above only with allowBackspace; otherwise it must appear in `allowed`.
    return allowed.toUpper().contains(typed.toUpper()) ? KeyAscii : int16_t(0);
}

namespace {
// Moves a window with the mouse where the platform cannot do it itself
// (the offscreen platform, some X11 window managers): follows the cursor
// while the left button is held.
class ManualMove : public QObject {
public:
    ManualMove(QWidget* window)
        : window_(window), startCursor_(QCursor::pos()), startPos_(window->pos())
    {
        // An application-wide filter sees every mouse event, whichever widget is under the cursor.
        qApp->installEventFilter(this);
    }

    static void start(QWidget* window)
    {
        // Only one mover is active at a time. Starting a new drag schedules the previous mover for
        // deletion.
        static QPointer<ManualMove> active;
        if (active)
            active->deleteLater();
        active = new ManualMove(window);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The QPointer becomes null when the window is destroyed, and the mover then ends itself.
        if (!window_) {
            finish();
            return false;
        }
        if (e->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(e);
            // A move without the left button held means the release was missed, so the drag ends
            // there.
            if (!(me->buttons() & Qt::LeftButton)) {
                finish();
                return false;
            }
            // For example, a window starting at (100,100) with the cursor going from (500,300) to
            // (520,310) moves to (120,110). The event is consumed.
            window_->move(startPos_ + me->globalPosition().toPoint() - startCursor_);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            finish();
        return false;
    }

private:
    void finish()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> window_;
    QPoint startCursor_;
    QPoint startPos_;
};
} // namespace

void DragWindow(QWidget* target)
{
    if (!target)
        return;
    QWidget* window = target->window();
    // A successful system move leaves the drag to the window manager; only on failure does
    // ManualMove take over.
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    ManualMove::start(window);
}

namespace {
bool isDocument(const QFileInfo& info)
{
    static const QStringList kinds = {
        QStringLiteral("pdf"), QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("txt"),
        QStringLiteral("rtf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("gif"), QStringLiteral("bmp"),
    };
    // The suffix check ignores case, so "Report.PDF" passes.
    if (!kinds.contains(info.suffix(), Qt::CaseInsensitive))
        return false;
#ifndef Q_OS_WIN
    // A document needs no execute bit; one that has it could be started by the desktop.
    if (info.isExecutable())
        return false;
#endif
    return true;
}
} // namespace

bool ShellOpen(QWidget* /*owner*/, const QString& target)
{
    if (target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const QUrl url(target, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return false;
        return seams().openExternal(url.toString(QUrl::FullyEncoded));
    }
    QString path = QDir::fromNativeSeparators(target);
    if (path.isEmpty())
        return false;
    if (QDir::isRelativePath(path)) {
        // A relative document lies in the program folder, not wherever the process started.
        if (AppPath.isEmpty() || path.contains(u':'))
            return false;
        path = QDir::fromNativeSeparators(AppPath) + path;
    }
    const QFileInfo info(path);
    // Only an existing regular file with a listed suffix is opened; folders and missing paths
    // return false.
    if (!info.isFile() || !isDocument(info))
        return false;
    return seams().openExternal(QDir::toNativeSeparators(info.absoluteFilePath()));
}

bool OpenOrSay(QWidget* owner, const QString& target)
{
    if (ShellOpen(owner, target))
        return true;
    SayNotOpened(target);
    return false;
}

void SayNotOpened(const QString& target)
{
    QString text = ResText(1236);
    // The target goes on its own line after text 1236; an empty target adds nothing.
    if (!target.isEmpty())
        text += QStringLiteral("\r\n") + target;
    seams().message(text, ResText(1001), MsgIcon::Warning);
}

int32_t SetTopMost(QWidget* window, bool onTop)
{
    if (!window)
        return 0;
    QWidget* w = window->window();
    // When the flag already matches, the window is not hidden and shown again.
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return onTop ? 1 : 0;
    const bool visible = w->isVisible();
    const QRect geometry = w->geometry();
    // Changing window flags hides the window; put it back where it was.
    w->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // A window that was hidden stays hidden; only a visible one is restored and shown.
    if (visible) {
        w->setGeometry(geometry);
        w->show();
    }
    return onTop ? 1 : 0;
}

void Delay(int16_t ms)
{
    // The end time is fixed once. A negative ms that makes it 0 or less returns at once; otherwise
    // the thread yields until the clock reaches it, with no events processed.
    const qint64 target = seams().tickMs() + ms;
    if (target <= 0)
        return;
    while (seams().tickMs() < target)
        QThread::yieldCurrentThread();
}
