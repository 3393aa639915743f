#pragma once
// The text dialog of the photo editor: one line of text with its font face,
// size, bold, underline, italic and colour, and the photo's capture date
// inserted on request. It is loaded at its first use and afterwards only
// hidden, so face, size, styles and colour last for the run; the text is
// emptied at each opening. OK hands the result to the editor through its
// public variables strBesedilo, GoImageFont, GoImageFontSize and
// GoImageFontColor; Cancel and close leave them untouched.

#include "editorskin.h"

#include <QColor>
#include <QStringList>
#include <QPointer>

#include <functional>

class frmFotka;
class QComboBox;
class QLineEdit;

// The colour choice: given the current colour, returns the chosen one, or
// an invalid colour when the choice was cancelled. Tests replace it; an
// empty function restores the standard colour dialog.
using ColourChooser = std::function<QColor(const QColor& current, QWidget* parent)>;
void SetColourChooser(ColourChooser chooser);

class frmText : public EditorSkinDialog {
    Q_OBJECT
public:
    frmText();

    // Family names as a person knows them: no foundry, no private families, each once.
    static QStringList FamilyNames(const QStringList& families);

    QLineEdit* txtBesedilo = nullptr;
    QComboBox* lstFonts = nullptr;
    QLineEdit* txtSize = nullptr;

    // The capture date (EXIF DateTimeOriginal) of the photo file held by the
    // editor's EXIF source; empty when the photo has none.
    QString GetExifTag_Date(const QString& imagXpress) const;

    // Shows the dialog modally for `editor`.
    void Run(frmFotka& editor);
    void RunCommand(const QString& word) override;

    QColor TextColour() const;
    bool StyleOn(const QString& word) const; // "Bold", "Underline" or "Italic"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void FontChosen(int index);
    void SizeChanged();
    void ToggleStyle(const QString& word);
    void InsertDate();
    void Accept();

    QPointer<frmFotka> editor_;
};

// The one text dialog of the run, loaded at the first call.
frmText& TextDialog();
// Unloads it (tests start each case from a fresh load).
void UnloadTextDialog();
