#include "platform/Printer.h"

#include "platform/DataRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>

PicturePrinter::PicturePrinter() = default;

PicturePrinter::~PicturePrinter() { EndPainting(); }

// printout.pdf, then printout-2.pdf, printout-3.pdf, ...: one past the highest number in the
// folder, so a print never replaces an earlier one, even one whose neighbours were deleted.
QString PicturePrinter::PdfFallbackPath()
{
    const QDir folder(DataPath("Printouts"));
    static const QRegularExpression name(QStringLiteral("^printout(?:-([0-9]{1,9}))?\\.pdf$"));
    long highest = 0;
    for (const QString& file : folder.entryList({QStringLiteral("printout*.pdf")}, QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).isEmpty() ? 1L : m.captured(1).toLong());
    }
    if (highest == 0)
        return folder.filePath(QStringLiteral("printout.pdf"));
    return folder.filePath(QStringLiteral("printout-%1.pdf").arg(highest + 1));
}

QString SavedAsFileText(const QString& path)
{
    return "No printer is set up: the page was saved as the file\r" + path;
}

QPrinter& PicturePrinter::Ready() const
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            const QString path = PdfFallbackPath();
            QDir().mkpath(QFileInfo(path).absolutePath());
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(path);
        }
    }
    return *m_printer;
}

QPaintDevice* PicturePrinter::Device() { return &Ready(); }

double PicturePrinter::PixelsPerUnit() const
{
    return Ready().resolution() / 1440.0;
}

void PicturePrinter::BeforeTextLine(double lineHeight)
{
    if (CurrentY > 0 && CurrentY + lineHeight > ScaleHeight() && Painter().isActive()) {
        Ready().newPage();
        CurrentY = 0;
    }
}

double PicturePrinter::ScaleWidth() const
{
    const QPrinter& p = Ready();
    return p.pageLayout().paintRect(QPageLayout::Inch).width() * 1440.0;
}

double PicturePrinter::ScaleHeight() const
{
    const QPrinter& p = Ready();
    return p.pageLayout().paintRect(QPageLayout::Inch).height() * 1440.0;
}

double PicturePrinter::PageWidth() const
{
    const QPrinter& p = Ready();
    return p.pageLayout().fullRect(QPageLayout::Inch).width() * 1440.0;
}

double PicturePrinter::PrintableWidth() const { return ScaleWidth(); }

bool PicturePrinter::PrintImage(const QImage& image, double width, double height)
{
    QPainter& p = Painter();
    if (!p.isActive())
        return false;
    const double fit = std::min({1.0, ScaleWidth() / width, ScaleHeight() / height});
    p.drawImage(QRectF(0, 0, width * fit, height * fit), image);
    return true;
}

void PicturePrinter::EndDoc()
{
    EndPainting();
    m_printer.reset();
}

QString PicturePrinter::Destination() const
{
    const QPrinter& p = Ready();
    return p.outputFileName().isEmpty() ? p.printerName() : p.outputFileName();
}

bool PicturePrinter::ToPdfFile() const { return !Ready().outputFileName().isEmpty(); }

PicturePrinter& Printer()
{
    static PicturePrinter printer;
    return printer;
}

QString PrintWidgetPicture(QWidget& widget, const QString& what)
{
    PicturePrinter& printer = Printer();
    const QImage image = widget.grab().toImage();
    const QString destination = printer.Destination();
    const bool toFile = printer.ToPdfFile();
    const bool printed = printer.PrintImage(image, image.width() * PictureImage::kUnitsPerPixel,
                                            image.height() * PictureImage::kUnitsPerPixel);
    printer.EndDoc();
    if (!printed)
        return what + " could not be printed to " + destination + ".";
    if (toFile)
        return SavedAsFileText(destination);
    return QString();
}
