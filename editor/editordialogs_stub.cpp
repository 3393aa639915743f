// Stand-ins until the slider and text dialogs arrive: no dialog opens and
// the adjustments leave the picture as the snapshot holds it.
#include "editordialogs.h"
#include "frmfotka.h"

bool RunColourDialog(frmFotka&, ColourDialogKind) { return false; }

bool RunTextDialog(frmFotka&) { return false; }

void frmFotka::ChangeRGB() { ApplyAdjustment([](const QImage& image) { return image; }); }
void frmFotka::ChangeHSL() { ApplyAdjustment([](const QImage& image) { return image; }); }
void frmFotka::ChangeBC() { ApplyAdjustment([](const QImage& image) { return image; }); }
void frmFotka::ChangeSS() { ApplyAdjustment([](const QImage& image) { return image; }); }
