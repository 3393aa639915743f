/*
 * Defines the process-wide globals with their start values. ResetGlobals assigns the same values
 * again. Proxy, lab, format and order state all live here, so every part of the program reads and
 * writes one shared copy. Tests call ResetGlobals to return every value to its definition.
 */
#include "globals.h"

QString AppPath;
QString ConfigIniPath;
// The warning stays on until the question's check box is ticked.
bool WarnLowResolution = true;
bool MsgBoxYes = false;
// Fixed at 15 twips per pixel in both directions, as the header states.
float TwipsPerPixelX = 15;
float TwipsPerPixelY = 15;
bool LabIniRefreshed = false;
QString ProxyName;
int16_t ProxyPort = 0;
int16_t ProxyFTPPort = 0;
uint8_t UseProxy = 0;
int32_t LabId = 0;
int32_t DistributorId = 0;
QString UserId;
QString LangCode;
QString ServiceBaseAddress;

// These scramble defaults, 3, 2 and 5, are repeated in ResetGlobals. A change here must be made
// there too.
int ScrambleDropStart = 3;
int ScrambleDropEnd = 2;
int ScrambleShift = 5;

QString FtpAddress;
QString FtpUser;
QString FtpPassword;
QString WwwShop;
QString WwwPortal;
QString OfficeList;
bool PersonallyEnabled = false;
bool SendByPostEnabled = false;
float EuroRate = 0;
bool FitEnabled = false;
bool FillEnabled = false;
bool LustreEnabled = false;
bool GlossyEnabled = false;
QString Currency;
QString PriceListDate;
QString ShippingText;
QString PriceListDiscount;
float ProcessingFee = 0;
QVector<FormatInfo> Formats;

int16_t SurfaceType = 0;
int16_t FillFitMode = 0;
QString SelectedOffice;
QString ShippingAddress;
double OrderTotal = 0;
QVector<int16_t> FormatCopies;
QVector<UploadFile> UploadFiles;
QVector<EditItem> EditList;

// Each global defined above needs a line here with its start value. A global missing from this
// list would keep its state from one test to the next.
void ResetGlobals()
{
    AppPath.clear();
    ConfigIniPath.clear();
    WarnLowResolution = true;
    MsgBoxYes = false;
    TwipsPerPixelX = TwipsPerPixelY = 15;
    LabIniRefreshed = false;
    ProxyName.clear();
    ProxyPort = 0;
    ProxyFTPPort = 0;
    UseProxy = 0;
    LabId = 0;
    DistributorId = 0;
    UserId.clear();
    LangCode.clear();
    ServiceBaseAddress.clear();
    ScrambleDropStart = 3;
    ScrambleDropEnd = 2;
    ScrambleShift = 5;
    FtpAddress.clear();
    FtpUser.clear();
    FtpPassword.clear();
    WwwShop.clear();
    WwwPortal.clear();
    OfficeList.clear();
    PersonallyEnabled = SendByPostEnabled = false;
    EuroRate = 0;
    FitEnabled = FillEnabled = LustreEnabled = GlossyEnabled = false;
    Currency.clear();
    PriceListDate.clear();
    ShippingText.clear();
    PriceListDiscount.clear();
    ProcessingFee = 0;
    Formats.clear();
    SurfaceType = 0;
    FillFitMode = 0;
    SelectedOffice.clear();
    ShippingAddress.clear();
    OrderTotal = 0;
    FormatCopies.clear();
    UploadFiles.clear();
    EditList.clear();
}
