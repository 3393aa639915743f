#pragma once
// The main window's photo tiles as the upload set asks for them: the
// rotation step of the first tile showing each photo, with the events and
// the wait pointer of the application.

#include "uploadset.h"

class PhotoTiles;

class SelvanTiles : public UploadSetHost {
public:
    explicit SelvanTiles(const PhotoTiles& window) : window_(window) {}
    ~SelvanTiles() override;

    void ProcessEvents() override;
    void SetWaitPointer(bool wait) override;
    QHash<QString, int> TileRotationSteps() override;

private:
    const PhotoTiles& window_;
    bool waitPointer_ = false;
};
