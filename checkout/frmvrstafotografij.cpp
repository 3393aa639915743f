/*
 * Builds the paper and crop step as two grey panels, each with a pair of radio buttons in its own
 * button group, preset from what the lab allows, plus three clickable zones for close, back and
 * next. RunCommand turns the chosen word into the step's result. Only Next writes SurfaceType and
 * FillFitMode, storing 0 when option 0 of the pair is checked and 1 otherwise.
 */
#include "frmvrstafotografij.h"

#include "globals.h"
#include "loadres.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace {
const QColor PanelColour(0xDC, 0xDC, 0xDC);

// A plain child widget filled with PanelColour; autoFillBackground is needed, or the palette's
// Window colour is not painted behind the buttons.
QWidget* Panel(QWidget* parent, const char* name, QRect at)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(at);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, PanelColour);
    panel->setPalette(pal);
    return panel;
}

// Option 1 first, then option 0: choosing an option unchooses the other, so
// option 0 wins when both are allowed.
void PresetGroup(QRadioButton* const (&opt)[2], bool allowed0, bool allowed1)
{
    opt[1]->setEnabled(allowed1);
    opt[1]->setChecked(allowed1);
    opt[0]->setEnabled(allowed0);
    opt[0]->setChecked(allowed0);
    // When the lab allows neither option, option 0 is still enabled and checked, so the pair keeps
    // a choice and Next reads a defined value.
    if (!allowed0 && !allowed1) {
        opt[0]->setEnabled(true);
        opt[0]->setChecked(true);
    }
}
} // namespace

frmVrstaFotografij::frmVrstaFotografij(QWidget* parent) : ChainWindow(parent, QSize(294, 157), 1108)
{
    setFont(QFont(QStringLiteral("Verdana"), 8));
    PrintCaption(1217, QRect(104, 128, 88, 22));
    PrintCaption(1218, QRect(196, 128, 88, 22));

    // Every option is 125 by 17 pixels, 10 from the panel's left. Top 10 for option 0 and 30 for
    // option 1 stacks them, and the group id equals the array index.
    auto option = [](QWidget* panel, const QString& name, int32_t text, int top, QButtonGroup* group, int id) {
        auto* o = new QRadioButton(ResText(text), panel);
        o->setObjectName(name);
        o->setGeometry(10, top, 125, 17);
        group->addButton(o, id);
        return o;
    };
    picSurfaceType = Panel(this, "picSurfaceType", QRect(10, 44, 137, 60));
    auto* surfaces = new QButtonGroup(this);
    optSurfaceType[1] = option(picSurfaceType, QStringLiteral("optSurfaceType(1)"), 1202, 30, surfaces, 1);
    optSurfaceType[0] = option(picSurfaceType, QStringLiteral("optSurfaceType(0)"), 1201, 10, surfaces, 0);

    picCrop = Panel(this, "picCrop", QRect(148, 44, 133, 60));
    auto* crops = new QButtonGroup(this);
    optCrop[1] = option(picCrop, QStringLiteral("optCrop(1)"), 1208, 30, crops, 1);
    optCrop[0] = option(picCrop, QStringLiteral("optCrop(0)"), 1207, 10, crops, 0);

    PresetGroup(optSurfaceType, GlossyEnabled, LustreEnabled);
    PresetGroup(optCrop, FillEnabled, FitEnabled);

    // The words of these zones are the ones RunCommand matches; enterWord and escWord name two of
    // them.
    AddZone({267, 289, 7, 25, 1223, QPoint(267, 7), 0, QStringLiteral("Zapri"), {}});
    AddZone({104, 192, 129, 149, 1225, QPoint(104, 128), 1217, QStringLiteral("Nazaj"), {}});
    AddZone({196, 284, 129, 149, 1225, QPoint(196, 128), 1218, QStringLiteral("Naprej"), {}});
    enterWord = QStringLiteral("Naprej");
    escWord = QStringLiteral("Zapri");
}

// Any other word is ignored. For example, with lustre checked and fill checked, Next stores
// SurfaceType 1 and FillFitMode 0.
void frmVrstaFotografij::RunCommand(const QString& word)
{
    if (word == QLatin1String("Zapri")) {
        EndStep(StepResult::Closed);
    } else if (word == QLatin1String("Nazaj")) {
        EndStep(StepResult::Back);
    } else if (word == QLatin1String("Naprej")) {
        SurfaceType = optSurfaceType[0]->isChecked() ? 0 : 1;
        FillFitMode = optCrop[0]->isChecked() ? 0 : 1;
        EndStep(StepResult::Next);
    }
}
