#pragma once
// The main window's photo tiles as the upload set asks for them: the
// rotation step of the first tile showing each photo (field 2 of its tag).

#include "uploadset.h"

class frmSelvan;

class SelvanTiles : public UploadSetHost {
public:
    explicit SelvanTiles(const frmSelvan& window) : window_(window) {}
    ~SelvanTiles() override;

    void ProcessEvents() override;
    void SetWaitPointer(bool wait) override;
    QHash<QString, int> TileRotationSteps() override;

private:
    const frmSelvan& window_;
    bool waitPointer_ = false;
};
