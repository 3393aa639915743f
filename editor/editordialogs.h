#pragma once
// The windows the photo editor opens over itself: the four slider dialogs
// and the text dialog. Each runs modally with the editor as owner and works
// on the editor's public members (the view, the snapshot, the adjustment
// values, the text hand-over).

class frmFotka;

enum class ColourDialogKind { SharpenSoften, BrightContrast, HueSatLight, RedGreenBlue };

// Shows the slider dialog of `kind`; the editor has already copied its view
// into the snapshot. True when the dialog was closed with OK.
bool RunColourDialog(frmFotka& editor, ColourDialogKind kind);

// The text dialog and, after OK with a text, the text overlay over the view.
// strBesedilo is empty when it starts. True when a text was handed over.
bool RunTextDialog(frmFotka& editor);

// A text overlay still showing belongs to the photo on show: before the
// editor leaves that photo it is drawn into it (`commit`) or dropped.
void EndTextOverlay(frmFotka& editor, bool commit);
