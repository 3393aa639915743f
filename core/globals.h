#pragma once
// Process-wide settings and state, kept under the names the rest of the
// program uses. ResetGlobals() puts every value back to its start value
// so tests can begin from a clean slate.

#include <QString>
#include <QVector>
#include <cstdint>

struct FormatInfo {
    QString Label;      // "10x15": shorter side first
    float Price = 0;    // price of one print in Currency
    QString Resolution; // minimum pixel size "1000x1500"
    int32_t SizeX = 0;  // print proportions, also reported in the order XML
    int32_t SizeY = 0;
};

struct EditItem {
    QString PhotoPath;
    int TileIndex = 0;
};

struct UploadFile {
    QString SourcePath;
    QString ServerName;
};

// Start-up and config.ini
extern QString AppPath;       // program folder, ends in a separator
extern QString ConfigIniPath; // AppPath + "config.ini"
extern bool WarnLowResolution;
extern bool MsgBoxYes;
extern float TwipsPerPixelX; // 15 everywhere: stored values mean the same on every screen
extern float TwipsPerPixelY;
extern bool LabIniRefreshed;
extern QString ProxyName;
extern int16_t ProxyPort;
extern int16_t ProxyFTPPort;
extern uint8_t UseProxy;
extern int32_t LabId;
extern int32_t DistributorId;
extern QString UserId;
extern QString LangCode;
extern QString ServiceBaseAddress; // ends in "/"

// How the lab's server scrambles FTP credentials ([Service] in config.ini).
extern int ScrambleDropStart;
extern int ScrambleDropEnd;
extern int ScrambleShift;

// Lab settings (Lumora.ini)
extern QString FtpAddress;
extern QString FtpUser;
extern QString FtpPassword;
extern QString WwwShop;
extern QString WwwPortal;
extern QString OfficeList;
extern bool PersonallyEnabled;
extern bool SendByPostEnabled;
extern float EuroRate;
extern bool FitEnabled;
extern bool FillEnabled;
extern bool LustreEnabled;
extern bool GlossyEnabled;
extern QString Currency;
extern QString PriceListDate;
extern QString ShippingText;
extern QString PriceListDiscount;
extern float ProcessingFee;
extern QVector<FormatInfo> Formats;

// Checkout choices and the order being sent
extern int16_t SurfaceType; // 0 glossy, 1 lustre
extern int16_t FillFitMode; // 0 fill, 1 fit
extern QString SelectedOffice;
extern QString ShippingAddress;
extern double OrderTotal;
extern QVector<int16_t> FormatCopies;
extern QVector<UploadFile> UploadFiles;
extern QVector<EditItem> EditList;

void ResetGlobals();
