/*
 * Implements the text dialog on the editor's skinned face: a borderless line edit for the text, a
 * font list, a two-digit size box, and hot zones whose command words reach RunCommand. The zones
 * toggle bold, underline and italic, pick the colour, insert the photo's capture date, or end the
 * dialog. Accept copies the line edit's font, size, colour and trimmed text into the editor bound
 * by Run. One instance is kept behind a QPointer and is only hidden between uses, so everything
 * but the text carries over from one opening to the next.
 */
#include "frmtext.h"

#include "exifdate.h"
#include "frmfotka.h"
#include "helpers.h"
#include "loadres.h"
#include "numbers.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScreen>

namespace {
constexpr int DragStrip = 33;

// A function-local static, so a chooser set by SetColourChooser lasts for the run; while it is
// empty, ChooseColour falls back to the standard dialog.
ColourChooser& Chooser()
{
    static ColourChooser chooser;
    return chooser;
}

QColor ChooseColour(const QColor& current, QWidget* parent)
{
    if (Chooser())
        return Chooser()(current, parent);
    return QColorDialog::getColor(current, parent);
}

// One style toggle: its command word, the face point where its state picture is drawn (the same
// point as its zone in Form_Load), and the resource numbers of the pictures for on and off.
struct Toggle {
    const char* word;
    QPoint at;
    int32_t on, off;
};
const Toggle Toggles[] = {
    {"Bold", QPoint(224, 44), 1250, 1150},
    {"Underline", QPoint(248, 44), 1251, 1151},
    {"Italic", QPoint(272, 44), 1252, 1152},
};

// Command words are matched without regard to case, so "bold" and "BOLD" both hit the Bold toggle.
bool Is(const QString& word, const char* what) { return word.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; }

// A QPointer, so it reads null once the dialog is deleted, and TextDialog then loads a fresh one.
QPointer<frmText>& Instance()
{
    static QPointer<frmText> instance;
    return instance;
}
} // namespace

void SetColourChooser(ColourChooser chooser) { Chooser() = std::move(chooser); }

// For example, "Helvetica [Adobe]" and "Helvetica [Linotype]" both become "Helvetica" and are
// listed once. A bracket at position 0 is not cut. The private-family test uses the full name as
// the font system gave it.
QStringList frmText::FamilyNames(const QStringList& families)
{
    // The font system adds " [foundry]" where foundries share a family name,
    // and private families start with a dot: a person knows neither.
    QStringList names;
    for (const QString& f : families) {
        const qsizetype bracket = f.indexOf(QLatin1String(" ["));
        const QString name = (bracket > 0 && f.endsWith(u']') ? f.left(bracket) : f).trimmed();
        if (!name.isEmpty() && !name.startsWith(u'.') && !QFontDatabase::isPrivateFamily(f) && !names.contains(name))
            names.append(name);
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

// The constructor runs once per loaded instance, so the centring below happens only at load.
frmText::frmText() : EditorSkinDialog(nullptr, QSize(500, 400), 1008, DragStrip, true)
{
    setObjectName(QStringLiteral("frmText"));
    setWindowFlag(Qt::Tool); // not in the taskbar
    Form_Load();
    // Centred when loaded; hidden between uses, it then stays where it was moved.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void frmText::Form_Load()
{
    PrintButtonCaption(1010, QPoint(310, 371));
    PrintButtonCaption(1204, QPoint(402, 371));

    txtBesedilo = new QLineEdit(this);
    txtBesedilo->setObjectName(QStringLiteral("txtBesedilo"));
    txtBesedilo->setFrame(false);
    txtBesedilo->setGeometry(15, 80, 472, 263);
    // The palette's text colour is the text colour: TextColour reads it back, and it starts as
    // black.
    QPalette pal = txtBesedilo->palette();
    pal.setColor(QPalette::Text, Qt::black);
    txtBesedilo->setPalette(pal);
    // 24 points matches the size box's initial "24".
    QFont font = txtBesedilo->font();
    font.setPointSize(24);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    txtBesedilo->setFont(font);

    lstFonts = new QComboBox(this);
    lstFonts->setObjectName(QStringLiteral("lstFonts"));
    lstFonts->move(10, 44);
    lstFonts->resize(145, lstFonts->sizeHint().height());
    lstFonts->addItems(FamilyNames(QFontDatabase::families()));
    // Connected after addItems, so filling the list calls no FontChosen.
    connect(lstFonts, &QComboBox::currentIndexChanged, this, &frmText::FontChosen);

    txtSize = new QLineEdit(QStringLiteral("24"), this);
    txtSize->setObjectName(QStringLiteral("txtSize"));
    txtSize->setFrame(false);
    txtSize->setAlignment(Qt::AlignRight);
    // Two digits together with SizeChanged's range allow sizes 1 to 98; "99" is typed but ignored.
    txtSize->setMaxLength(2);
    txtSize->setGeometry(160, 46, 29, 16);
    txtSize->installEventFilter(this);
    connect(txtSize, &QLineEdit::textChanged, this, &frmText::SizeChanged);

    // After addItems the list already stands at its first entry, so setCurrentIndex emits no
    // change; FontChosen is called directly so the text takes that family. With no families
    // listed, the line edit keeps its own font.
    if (lstFonts->count() > 0) {
        lstFonts->setCurrentIndex(0);
        FontChosen(0);
    }

    SetZones({
        {473, 494, 7, 26, 1223, QPoint(473, 7), 0, QStringLiteral("Zapri")},
        {200, 221, 44, 65, 1249, QPoint(200, 44), 0, QStringLiteral("Barva")},
        {224, 245, 44, 65, 1250, QPoint(224, 44), 0, QStringLiteral("Bold")},
        {248, 269, 44, 65, 1251, QPoint(248, 44), 0, QStringLiteral("Underline")},
        {272, 293, 44, 65, 1252, QPoint(272, 44), 0, QStringLiteral("Italic")},
        {422, 443, 44, 65, 1253, QPoint(422, 44), 0, QStringLiteral("Date")},
        {310, 397, 371, 392, 1232, QPoint(310, 371), 1010, QStringLiteral("Vredu")},
        {402, 489, 371, 392, 1232, QPoint(402, 371), 1204, QStringLiteral("Preklici")},
    });
}

// An index of -1 comes when the list is cleared. Only the family changes; size and styles are
// kept.
void frmText::FontChosen(int index)
{
    if (index < 0)
        return;
    QFont font = txtBesedilo->font();
    font.setFamily(lstFonts->itemText(index));
    txtBesedilo->setFont(font);
}

void frmText::SizeChanged()
{
    // Text that yields 0 or less, or 99 or more, such as an empty box or "0", leaves the previous
    // size in force.
    const double n = LeadingNumber(txtSize->text());
    if (n > 0 && n < 99) {
        QFont font = txtBesedilo->font();
        font.setPointSizeF(n);
        txtBesedilo->setFont(font);
    }
}

// Only single-character key presses are checked. Printable characters and backspace go to
// FilterKey with the digits, and a zero result swallows the key. Keys with no text, such as
// arrows, pass through.
bool frmText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSize && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.size() == 1) {
            const ushort ch = typed.at(0).unicode();
            const bool character = ch >= 32 || ch == KeyAsciiBackspace;
            if (character && FilterKey(int16_t(ch), QStringLiteral("0123456789"), true) == 0)
                return true;
        }
    }
    return EditorSkinDialog::eventFilter(watched, event);
}

QColor frmText::TextColour() const { return txtBesedilo->palette().color(QPalette::Text); }

bool frmText::StyleOn(const QString& word) const
{
    const QFont f = txtBesedilo->font();
    if (Is(word, "Bold"))
        return f.bold();
    if (Is(word, "Underline"))
        return f.underline();
    if (Is(word, "Italic"))
        return f.italic();
    return false;
}

// Clearing here empties the text at each opening, while font, size, styles and colour stay on the
// hidden dialog.
void frmText::showEvent(QShowEvent* event)
{
    txtBesedilo->clear();
    EditorSkinDialog::showEvent(event);
}

// editor_ is set before exec so that Accept and InsertDate reach this editor; if it is destroyed,
// the QPointer reads null and both skip it.
void frmText::Run(frmFotka& editor)
{
    editor_ = &editor;
    exec();
}

// Unknown words change nothing. update() repaints the face so a toggle's new state picture shows.
void frmText::RunCommand(const QString& word)
{
    if (Is(word, "Barva")) {
        const QColor chosen = ChooseColour(TextColour(), this);
        if (chosen.isValid()) {
            QPalette pal = txtBesedilo->palette();
            pal.setColor(QPalette::Text, chosen);
            txtBesedilo->setPalette(pal);
        }
    } else if (Is(word, "Bold") || Is(word, "Underline") || Is(word, "Italic")) {
        ToggleStyle(word);
    } else if (Is(word, "Date")) {
        InsertDate();
    } else if (Is(word, "Vredu")) {
        Accept();
    } else if (Is(word, "Preklici") || Is(word, "Zapri")) {
        done(QDialog::Rejected);
    }
    update();
}

// Only the three style words reach this method, so any other word falls to italic.
void frmText::ToggleStyle(const QString& word)
{
    QFont font = txtBesedilo->font();
    if (Is(word, "Bold"))
        font.setBold(!font.bold());
    else if (Is(word, "Underline"))
        font.setUnderline(!font.underline());
    else
        font.setItalic(!font.italic());
    txtBesedilo->setFont(font);
    for (const Toggle& t : Toggles) {
        if (!Is(word, t.word))
            continue;
        // The state picture stays on the face as the toggle's look.
        const QImage state = ResBitmap(StyleOn(word) ? t.on : t.off);
        picButton->setPixmap(QPixmap::fromImage(state));
        if (!state.isNull()) {
            QPainter p(&face_);
            // Drawn into face_ so the 21-pixel state picture stays after the next repaint.
            p.drawImage(t.at, state, QRect(0, 0, 21, 21));
        }
    }
}

QString frmText::GetExifTag_Date(const QString& imagXpress) const
{
    if (imagXpress.isEmpty())
        return {};
    return ExifDateTimeOriginal(imagXpress);
}

// The date string is read by position: year at 0–3, month at 5–6, day at 8–9, and the last eight
// characters are inserted as the time after the locale's short date. It is inserted at the cursor.
void frmText::InsertDate()
{
    if (!editor_)
        return;
    const QString s = GetExifTag_Date(editor_->ImagXpress1);
    if (s.isEmpty())
        return;
    bool okYear = false, okMonth = false, okDay = false;
    const QDate date(s.mid(0, 4).toInt(&okYear), s.mid(5, 2).toInt(&okMonth), s.mid(8, 2).toInt(&okDay));
    // A date that is no calendar date is left out rather than guessed.
    if (!okYear || !okMonth || !okDay || !date.isValid() || s.size() < 19)
        return;
    txtBesedilo->insert(QLocale().toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + s.right(8));
}

// The colour is masked to 0x00RRGGBB, dropping alpha. The dialog still closes as accepted when the
// editor is gone.
void frmText::Accept()
{
    if (editor_) {
        editor_->GoImageFontColor = TextColour().rgb() & 0xFFFFFFu;
        editor_->GoImageFont = txtBesedilo->font();
        editor_->GoImageFontSize = txtBesedilo->font().pointSizeF();
        editor_->strBesedilo = TrimBlanks(txtBesedilo->text());
    }
    done(QDialog::Accepted);
}

frmText& TextDialog()
{
    if (!Instance())
        Instance() = new frmText;
    return *Instance();
}

// Deleting a null instance does nothing.
void UnloadTextDialog() { delete Instance().data(); }
