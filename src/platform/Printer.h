#pragma once
// The printer as a drawing surface, in picture units (twips) like a picture. With no
// printer set up on this machine the pages go to a PDF file under the data root.
#include "platform/PictureBox.h"

#include <QBuffer>
#include <QString>
#include <memory>

class QImage;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

class PicturePrinter : public PictureSurface {
public:
    PicturePrinter();
    ~PicturePrinter() override;

    double ScaleWidth() const override;
    double ScaleHeight() const override;
    // Page measures in picture units: the whole sheet and its printable part.
    double PageWidth() const;
    double PrintableWidth() const;
    // Paints the image at the printable area's top-left corner, at the size given in
    // picture units, made smaller to fit the page; false when the page could not be opened.
    bool PrintImage(const QImage& image, double width, double height);
    // Ends the document and sends it, or saves it whole as the PDF file; the next drawing
    // starts a new one. True when it was printed or saved whole. The note is what to tell
    // the user: the file it was saved as, or why it could not be printed or saved (`what`
    // names the printed thing in it); empty when a printer took it.
    bool EndDoc(QString* note = nullptr, const QString& what = QStringLiteral("The page"));
    // Drops the document: nothing is printed or saved.
    void AbandonDoc();
    // Where the document went: the printer's name, or the PDF file's path.
    QString Destination() const;
    // True when the document goes to the PDF file, no printer being set up.
    bool ToPdfFile() const;

    // The PDF file the next document goes to when no printer is set up: a new name each
    // time a document has been written ("Printouts/printout.pdf", then "printout-2.pdf", ...).
    static QString PdfFallbackPath();
    // The printer of the next document, for the printer dialog to set up.
    QPrinter& Document() { return Ready(); }

protected:
    QPaintDevice* Device() override;
    double PixelsPerUnit() const override;
    // A line that would run past the foot of the page starts a new page, at its top.
    void BeforeTextLine(double lineHeight) override;

private:
    // The printer of the current document, set up on first use.
    QPrinter& Ready() const;
    // Where the pages are drawn: the printer, or the PDF kept in memory until the document
    // ends whole.
    QPagedPaintDevice& Paged();
    void Reset();
    mutable std::unique_ptr<QPrinter> m_printer;
    QByteArray m_pdfBytes;
    QBuffer m_pdfBuffer;
    std::unique_ptr<QPdfWriter> m_pdf;
};

// The one printer object of the program.
PicturePrinter& Printer();

// What the user is told after a document went to the PDF file at path.
QString SavedAsFileText(const QString& path);

class QWidget;
// One page with the widget as shown, at its screen size (made smaller when it does not
// fit). Empty when a printer took it, else what to tell the user (the file it was saved
// as, or why it could not be printed or saved); `what` names the window in it.
QString PrintWidgetPicture(QWidget& widget, const QString& what);
