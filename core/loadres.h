#pragma once
// Reads texts and pictures by numeric id from the resource library
// Language.dll. Keeps nothing open between calls: every member opens the
// file, takes what it needs and lets it go. Failures raise LoadResError.

#include <QImage>
#include <QString>
#include <cstdint>
#include <exception>

struct LoadResError : std::exception {
    int32_t number = 0;
    QString source;      // program name + ".LoadRes"
    QString description;
    QByteArray what_;
    LoadResError(int32_t n, QString desc);
    const char* what() const noexcept override { return what_.constData(); }
};

class LoadRes {
public:
    QString DllName() const { return dllName_; }
    void setDllName(const QString& vData) { dllName_ = vData; }

    // Text of an id, blanks trimmed at both ends; empty when the id has none.
    QString LoadStringFromDLL(int32_t lngID) const;
    // Kinds: 1 icon, 2 bitmap, 3 cursor, 4 JPEG, 5 GIF; other kinds give a null image.
    QImage LoadPictureFromDLL(int32_t intID, int32_t pic) const;
    QString LoadHtmlFromDLL(int32_t intID, const QString& resType) const;
    bool SaveAnyResource(int32_t lngID, const QString& resType, const QString& strFileName) const;
    QImage LoadAnyPictureFromDLL(int32_t lngID, const QString& resType) const;
    void PlayWaveFromDLL(int32_t lngID) const;

private:
    void CheckDllName() const;
    QString dllName_;
};

// The one loader of the program.
extern LoadRes Res;

// Convenience for windows: the text or picture of an id, empty or null when
// the loader fails (a failing lookup fails only the caller's step). A text
// the program added to the library's original ones comes in the program's
// own wording when the library has none (a lab's translated library).
QString ResText(int32_t id);
QImage ResBitmap(int32_t id);
