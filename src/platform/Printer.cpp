#include "platform/Printer.h"

#include "platform/DataRoot.h"
#include "platform/FileWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>

PicturePrinter::PicturePrinter() = default;

PicturePrinter::~PicturePrinter() { AbandonDoc(); }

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
            // Only the name: the folder is made and the file written when the document
            // ends, so that a failure can be said with its reason.
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(PdfFallbackPath());
        }
    }
    return *m_printer;
}

QPagedPaintDevice& PicturePrinter::Paged()
{
    QPrinter& printer = Ready();
    if (printer.outputFileName().isEmpty())
        return printer;
    // A PDF is drawn in memory and written whole when the document ends: the printer's own
    // file would be left cut on a full disk, and reported as printed.
    if (!m_pdf) {
        m_pdfBytes.clear();
        m_pdfBuffer.setBuffer(&m_pdfBytes);
        m_pdfBuffer.open(QIODevice::WriteOnly);
        m_pdf = std::make_unique<QPdfWriter>(&m_pdfBuffer);
        m_pdf->setResolution(printer.resolution());
        m_pdf->setPageLayout(printer.pageLayout());
        m_pdf->setCreator(printer.creator());
        m_pdf->setTitle(printer.docName());
    }
    return *m_pdf;
}

QPaintDevice* PicturePrinter::Device() { return &Paged(); }

double PicturePrinter::PixelsPerUnit() const
{
    return Ready().resolution() / 1440.0;
}

void PicturePrinter::BeforeTextLine(double lineHeight)
{
    if (CurrentY > 0 && CurrentY + lineHeight > ScaleHeight() && Painter().isActive()) {
        Paged().newPage();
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

bool PicturePrinter::EndDoc(QString* note, const QString& what)
{
    // A document nothing was drawn on is still one (empty) page, as a printer sends it.
    QPainter& painter = Painter();
    const QString destination = Destination();
    const bool toFile = ToPdfFile();
    // Ended here for its result: a painter that never opened, or a page the printer did
    // not take, is no print.
    const bool ended = painter.isActive() && painter.end();
    QString reason;
    bool done = false;
    if (!ended)
        reason = toFile ? QStringLiteral("the PDF page could not be drawn") : QStringLiteral("the printer did not take the page");
    else if (!toFile)
        done = true;
    else if (m_pdfBytes.isEmpty())
        reason = QStringLiteral("the PDF page could not be drawn");
    else
        done = MakeFolders(QFileInfo(destination).absolutePath(), &reason)
               && WriteWholeFile(destination, m_pdfBytes, &reason);
    Reset();
    QString text;
    if (done)
        text = toFile ? SavedAsFileText(destination) : QString();
    else if (toFile)
        text = what + " could not be saved: no printer is set up, and "
               + WriteFailureText(QStringLiteral("the PDF file"), destination, reason);
    else
        text = what + " could not be printed to " + destination + ": " + reason;
    if (note)
        *note = text;
    return done;
}

void PicturePrinter::AbandonDoc()
{
    EndPainting();
    Reset();
}

void PicturePrinter::Reset()
{
    m_pdf.reset();
    m_pdfBuffer.close();
    m_pdfBytes.clear();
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
    printer.PrintImage(image, image.width() * PictureImage::kUnitsPerPixel,
                       image.height() * PictureImage::kUnitsPerPixel);
    QString note;
    printer.EndDoc(&note, what);
    return note;
}
