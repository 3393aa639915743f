#pragma once
// The paper and crop step of the checkout: the paper surface (glossy or
// lustre) and the crop mode (fill or fit) for the whole order, among the
// choices the lab allows. Next stores them in SurfaceType and FillFitMode.

#include "chainwindow.h"

class QRadioButton;
class QWidget;

class frmVrstaFotografij : public ChainWindow {
    Q_OBJECT
public:
    explicit frmVrstaFotografij(QWidget* parent = nullptr);

    QWidget* picSurfaceType = nullptr;
    QWidget* picCrop = nullptr;
    QRadioButton* optSurfaceType[2] = {};
    QRadioButton* optCrop[2] = {};

    void RunCommand(const QString& word) override;
};
