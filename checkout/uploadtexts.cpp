// The two text files of the upload set: summary.htm and the order XML.
#include "uploadset.h"

#include "helpers.h"

#include "formats.h"
#include "numbers.h"
#include "ordertable.h"
#include "paths.h"
#include "seams.h"
#include "version.h"
#include "defaultcrop.h"

#include <cmath>

namespace {
// Controls would break the files' line structure or the XML itself; the
// tab is harmless and kept.
bool DroppedControl(QChar c, bool keepLineBreaks)
{
    // Drops C0 controls, DEL and the C1 range 0x7F to 0x9F. Tab always stays; CR and LF stay only
    // when keepLineBreaks is set.
    const char16_t u = c.unicode();
    if (u == u'\t')
        return false;
    if (keepLineBreaks && (u == u'\r' || u == u'\n'))
        return false;
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

QString WithoutControls(const QString& text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!DroppedControl(c, keepLineBreaks))
            out.append(c);
    return out;
}

// Only spaces count; an empty text is blank too, so an empty crop also gets the default.
bool IsBlank(const QString& text)
{
    for (const QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

// Whole single-precision value in plain decimal.
QString Plain(float v)
{
    // NaN or infinity is written as 0.
    if (!std::isfinite(v))
        return QStringLiteral("0");
    // Adding 0.0f turns a negative zero into a positive one, so "-0" never appears.
    return QString::number(double(v + 0.0f), 'f', 0);
}

QString Attr(const char* name, const QString& value)
{
    // The value goes in unchanged, so callers escape it first.
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
}

const QString CrLf = QStringLiteral("\r\n");
} // namespace

QString EscapeXml(const QString& text)
{
    // Line breaks survive the control filter so that they can become "#nl;".
    QString s = WithoutControls(text, true);
    s.replace(QLatin1Char('"'), QStringLiteral("&#34;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&#60;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&#62;"));
    // The CR LF pair is replaced before lone CR and LF, so it gives a single "#nl;": "a\r\nb"
    // becomes "a#nl;b".
    s.replace(CrLf, QStringLiteral("#nl;"));
    s.replace(QLatin1Char('\r'), QStringLiteral("#nl;"));
    s.replace(QLatin1Char('\n'), QStringLiteral("#nl;"));
    s.replace(QLatin1Char('&'), QStringLiteral("#70;"));
    return s;
}

QString EscapeHtml(const QString& text)
{
    QString s = WithoutControls(text, false);
    // Ampersands are replaced first so the entities added next are not escaped again: "a<b" gives
    // "a&lt;b", not "a&amp;lt;b". Line breaks were dropped here, not kept.
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return s;
}

QString UploadSet::SummaryHtmlText(const QString& orderId)
{
    // Lines end in LF alone; the whole text then ends with one extra CR LF.
    const QChar lf = QLatin1Char('\n');
    QString s;
    s += QStringLiteral("<!-- Lumora v.") + QStringLiteral(LUMORA_VERSION) + QStringLiteral(" -->") + lf;
    s += QStringLiteral("<HTML>") + lf;
    // The file is Windows-1250: say so, or a browser guessing UTF-8 garbles the heading.
    s += QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\"></head>")
        + lf;
    s += QStringLiteral("<body style=\"font-family: Verdana; font-size: 12\">") + lf;
    s += QStringLiteral("<b>Naro\u010Dilo \u0161t.: ") + EscapeHtml(orderId) + QStringLiteral(" </b><BR><BR>") + lf;
    // Also refreshes FormatCopies. totals has one entry per format, so every format gets a line,
    // including those with 0 copies.
    const QVector<qint64> totals = CountCopiesPerFormat(table_);
    for (int i = 0; i < Formats.size(); ++i)
        s += EscapeHtml(Formats[i].Label) + QStringLiteral(" ________ ") + QString::number(totals[i])
            + QStringLiteral(" kos<BR>") + lf;
    s += QStringLiteral("</BODY>") + lf;
    s += QStringLiteral("</HTML>") + lf;
    return s + CrLf;
}

QString UploadSet::cropAttributes(int row)
{
    QString crop = table_.TextMatrix(row, ColCrop);
    // A blank crop is replaced by the default and stored back in the table, so later reads of that
    // line see it; events run after each replacement.
    if (IsBlank(crop)) {
        crop = DefaultCrop(table_.TextMatrix(row, ColFormat), table_.TextMatrix(row, ColPath));
        table_.SetTextMatrix(row, ColCrop, crop);
        host().ProcessEvents();
    }
    // Fields 1 to 4 of the comma-separated crop are in twips; each is divided by twips per pixel
    // and floored.
    const auto field = [&](int n) { return float(LeadingNumber(GetField(crop, QStringLiteral(","), n))); };
    const float left = std::floor(field(1) / TwipsPerPixelX);
    const float top = std::floor(field(2) / TwipsPerPixelY);
    const float w = std::floor(field(3) / TwipsPerPixelX);
    const float h = std::floor(field(4) / TwipsPerPixelY);
    // Width and Height carry the right and bottom edges, not the sizes. With 15 twips per pixel
    // both ways, the crop "1500,750,3000,1500" gives Left 100, Top 50, Width 300 and Height 150.
    return Attr("Left", Plain(left)) + Attr("Top", Plain(top)) + Attr("Width", Plain(left + w))
        + Attr("Height", Plain(top + h));
}

QString UploadSet::OrderXmlText(const QString& orderId)
{
    // One clock read feeds both Date and Time, so the two agree.
    const QDateTime now = seams().now();
    // Table rows 1 to ZapStev()-1 are the order lines; Count and the loop both use this number.
    const int lines = table_.ZapStev() - 1;
    QString s;
    s += QStringLiteral("<?xml version=\"1.0\" encoding=\"WINDOWS-1250\" ?>") + CrLf;
    s += QStringLiteral("<Data>") + CrLf;
    s += QStringLiteral("<Creator") + Attr("Name", QStringLiteral("Lumora")) + Attr("ID", QStringLiteral(LUMORA_VERSION))
        + QStringLiteral("/>") + CrLf;
    s += QStringLiteral("<Order") + Attr("ID", EscapeXml(orderId))
        + Attr("PriceTotal", EscapeXml(table_.TotalCaptionText()))
        + Attr("Date", now.toString(QStringLiteral("yyyy-MM-dd")))
        + Attr("Time", now.toString(QStringLiteral("HH:mm:ss")))
        + Attr("Distribution_ID", QString::number(DistributorId)) + QStringLiteral("/> ") + CrLf;
    s += QStringLiteral("<Customer") + Attr("ID", EscapeXml(UserId)) + Attr("Name", EscapeXml(customer_.Name))
        + Attr("Email", EscapeXml(customer_.Email)) + Attr("Address", EscapeXml(customer_.Address))
        + Attr("Phone", EscapeXml(customer_.Phone)) + Attr("Company", EscapeXml(customer_.Company))
        + Attr("TaxNr", EscapeXml(customer_.TaxNr)) + QStringLiteral(" />") + CrLf;
    s += QStringLiteral("<Office") + Attr("ID", EscapeXml(GetField(SelectedOffice, QStringLiteral("|"), 1)))
        + Attr("Name", EscapeXml(GetField(SelectedOffice, QStringLiteral("|"), 2))) + QStringLiteral(" />") + CrLf;
    s += QStringLiteral("<Shipping") + Attr("Address", EscapeXml(ShippingAddress)) + QStringLiteral(" />") + CrLf;
    s += QStringLiteral("<AditionalData") + Attr("Comment", EscapeXml(customer_.Comment)) + QStringLiteral("/>")
        + CrLf;
    s += QStringLiteral("<Images") + Attr("Count", QString::number(lines))
        + Attr("Surface", QString::number(SurfaceType)) + Attr("Fill_Fit", QString::number(FillFitMode))
        + Attr("Backprint", QStringLiteral("Lumora")) + QStringLiteral(" >") + CrLf;
    // Both lookups by path are tables made once here: a scan per line grows
    // with the square of the lines.
    const QHash<QString, int16_t> files = UploadFileIndex(UploadFiles);
    const QHash<QString, int> steps = host().TileRotationSteps();
    for (int row = 1; row <= lines; ++row) {
        const QString tag = QStringLiteral("Image") + QString::number(row);
        const QString path = table_.TextMatrix(row, ColPath);
        const QString label = table_.TextMatrix(row, ColFormat);
        // ID pads the row to four digits, like the row part of the server names.
        s += QLatin1Char('<') + tag + Attr("ID", QStringLiteral("%1").arg(row, 4, 10, QLatin1Char('0')))
            + Attr("Copies", EscapeXml(table_.TextMatrix(row, ColCopies)))
            + Attr("PricePerUnit", EscapeXml(table_.TextMatrix(row, ColUnitPrice)))
            + Attr("Price", EscapeXml(table_.TextMatrix(row, ColAmount))) + Attr("Format", EscapeXml(label))
            + QStringLiteral(" >") + CrLf;

        const QString key = table_.PathKeyAt(row);
        // A line whose path has no upload file gets an empty UploadFile, so both file attributes
        // come out empty.
        const int file = files.value(key, -1);
        const UploadFile upload = file >= 0 ? UploadFiles[file] : UploadFile{};
        s += QStringLiteral("<Picture") + Attr("ServerFilename", EscapeXml(upload.ServerName))
            + Attr("OriginalFileName", EscapeXml(FileNamePart(upload.SourcePath))) + QStringLiteral(" />")
            + CrLf;

        const int format = FindFormat(label);
        // A format no longer in the price list gives a size of 0 by 0.
        const qint32 x = format >= 0 ? Formats[format].SizeX : 0;
        const qint32 y = format >= 0 ? Formats[format].SizeY : 0;
        s += QStringLiteral("<Size") + Attr("X", QString::number(x)) + Attr("Y", QString::number(y))
            + QStringLiteral(" />") + CrLf;

        s += QStringLiteral("<Crop") + cropAttributes(row) + QStringLiteral("/>") + CrLf;

        const int step = steps.value(key, -1);
        // Steps 1 and 3 give 90. Step 0, step 2 and a photo without a tile (-1) give 0.
        s += QStringLiteral("<Edit") + Attr("Angle", (step == 1 || step == 3) ? QStringLiteral("90") : QStringLiteral("0"))
            + QStringLiteral("/>") + CrLf;
        s += QStringLiteral("</") + tag + QLatin1Char('>') + CrLf;
    }
    s += QStringLiteral("</Images>") + CrLf;
    s += QStringLiteral("</Data>") + CrLf;
    // An empty line ends the file.
    return s + CrLf;
}
