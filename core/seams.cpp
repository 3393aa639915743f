#include "seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QRegularExpression>
#include <QMessageBox>
#include <QUrl>

namespace {
// The window a message belongs to: the modal dialog in front, else the
// active window, else the first window on show (a window manager may leave
// none active).
QWidget* messageOwner()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            return w;
    return nullptr;
}

// A message box that stands centred on its owner's frame, whatever the
// owner's window flags make of Qt's own placement.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        if (const QWidget* owner = parentWidget())
            move(owner->window()->frameGeometry().center()
                 - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
};

QtSeams& qtSeams()
{
    static QtSeams s;
    return s;
}
Seams* current = nullptr;
} // namespace

Seams& seams() { return current ? *current : qtSeams(); }
void SetSeams(Seams* s) { current = s; }

void EndProgram(int code) { throw ProgramEnd(code); }

MsgResult QtSeams::message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    CentredMessageBox box(messageOwner());
    box.setWindowTitle(title);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    // Messages carry outside text (a server's reply, a path): never markup, and
    // never so long that laying the box out freezes the program.
    constexpr qsizetype MaxShown = 8000;
    if (shown.size() > MaxShown)
        shown = shown.left(MaxShown) + QChar(0x2026);
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    switch (icon) {
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default: return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    }
}

QStringList QtSeams::openFiles(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, folder, filter);
}

QString QtSeams::openFile(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter);
}

QString QtSeams::saveFile(const QString& title, const QString& suggested, const QString& filter)
{
    // Asks before replacing an existing file: a slip in the dialog must not
    // silently destroy an earlier saved order. A name typed without an
    // extension gets the filter's, before that question is asked.
    QFileDialog dialog(QApplication::activeWindow(), title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)\\)")).match(filter);
    if (m.hasMatch())
        dialog.setDefaultSuffix(m.captured(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool QtSeams::openExternal(const QString& target)
{
    const QUrl url = QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

QDateTime QtSeams::now() { return QDateTime::currentDateTime(); }

qint64 QtSeams::tickMs()
{
    static QElapsedTimer t;
    if (!t.isValid())
        t.start();
    return t.elapsed();
}

void RunGuarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const ProgramEnd& end) {
        QCoreApplication::exit(end.code);
    }
}
