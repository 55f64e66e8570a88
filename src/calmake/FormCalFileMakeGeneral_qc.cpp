// The maker's QC report frame: the circumstances of a calibration in twelve boxes, saved to
// and loaded from small setup files, and what its OK leads to.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/FormCalFileMakeGeneral_qc.h"
#include "platform/CaughtReason.h"

#include "calfiles/frmCalFileMakeFactory.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_datafile.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"

#include <QFile>
#include <stdexcept>

namespace {

// Number of lines in a setup file and of boxes in SetupBoxes; both the reading loop and the
// writing loop run up to it, with line n belonging to box n-1.
constexpr int kSetupLines = 12;

// Makes the folder when it is missing; a folder that cannot be made is a failure.
void MakeFolderIfMissing(const QString& path)
{
    QString reason;
    if (!afrmMain::FileOrDirExists(path) && !MakeFolder(path, &reason))
        throw std::runtime_error(FolderFailureText(path, reason).toStdString());
}

} // namespace

QString ConvertBinaryStringToUnicode(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// Only the space character counts as a blank: tabs and other whitespace stay, and leading spaces
// are kept.
QString TrimTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// Lines are split on LF, and a CR left before it is chopped, so both LF and CRLF files read the
// same. For example, "a\r\nb\r\n" splits into "a\r", "b\r" and "", the empty end is dropped, and
// the fields are "a" and "b". An empty input gives no fields.
QStringList ReadQCSetupFields(const QByteArray& bytes)
{
    QStringList fields;
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // the end of the last line, not a line of its own
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        qsizetype start = 0;
        while (start < line.size() && line.at(start) == ' ')
            ++start;
        line = line.mid(start);
        if (line.startsWith('"')) {
            // close is above 0 only when a second quote follows the opening one: "\"Lab 1\" x"
            // gives close 6 and the field "Lab 1", dropping whatever follows the closing quote. A
            // lone opening quote keeps the rest of the line after it.
            const qsizetype close = line.lastIndexOf('"');
            line = close > 0 ? line.mid(1, close - 1) : line.mid(1);
        }
        fields << FileTextOf(line);
    }
    return fields;
}

QString QCSetupFolder() { return gstrBaseFilePath + "/Setup"; }

QString QCRecordFolder() { return gstrBaseFilePath + "/__Colormtr_QC files"; }

void FormCalFileMakeGeneral::ConnectQCControls()
{
    // Each click runs its handler through Trapped, under the button's object name with "_Click"
    // added.
    const std::pair<QPushButton*, void (FormCalFileMakeGeneral::*)()> buttons[] = {
        {btnStoreQCreport, &FormCalFileMakeGeneral::btnStoreQCreport_Click},
        {btnOK_QCstuff, &FormCalFileMakeGeneral::btnOK_QCstuff_Click},
        {btnCancelQCstuff, &FormCalFileMakeGeneral::btnCancelQCstuff_Click},
        {btnOK2, &FormCalFileMakeGeneral::btnOK2_Click},
        {btnFillWithBlanks, &FormCalFileMakeGeneral::btnFillWithBlanks_Click},
        {btnRecallSetupData, &FormCalFileMakeGeneral::btnRecallSetupData_Click},
        {btnRememberSetupData, &FormCalFileMakeGeneral::btnRememberSetupData_Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this,
                Trapped(button->objectName() + "_Click", std::bind_front(handler, this)));
}

// This order is the file's line order: title, °C, humidity, location, initials, reference model,
// serial and cal date, then the monitor's type, maker, model and serial.
QList<QLineEdit*> FormCalFileMakeGeneral::SetupBoxes() const
{
    return {textSetupTitle,          textSetupDegC,           textSetupHumidityPercent, textSetupCalLocation,
            textSetupCalInitials,    textSetupRefClmtrModel,  textSetupRefClmtrSN,      textSetupRefClmtrCalDate,
            textSetupRefMonitorType, textSetupRefMonitorMfgr, textSetupRefMonitorModel, textSetupRefMonitorSN};
}

// Does nothing unless the factory menus are visible. It loads StartupQCSetup.txt when that file
// exists and keeps mode in geQCReportMode, which btnOK_QCstuff_Click reads later to choose what
// the OK leads to.
void FormCalFileMakeGeneral::QCreportSetupForm(long mode)
{
    if (!gbooFactoryMenusVisible)
        return;
    try {
        MakeFolderIfMissing(QCSetupFolder());
        GetSetupDataFromFile(QCSetupFolder() + "/StartupQCSetup.txt");
        geQCReportMode = mode;
        // Centres the frame across FrameData and aligns their tops: with FrameData at x 100 and
        // width 600, and the frame 400 wide, the frame goes to x 200.
        frameQCStuff->move(FrameData->x() + (FrameData->width() - frameQCStuff->width()) / 2, FrameData->y());
        frameQCStuff->setVisible(true);
        frameQCStuff->raise();
        // Placeholders go in only when the load left the reference model box empty, and only at a
        // station calibrating one display type.
        if (textSetupRefClmtrModel->text().isEmpty() && IsFactoryModeForOneDisplayType())
            FillSetupFieldsWithPlaceholders();
    } catch (...) {
        // The return keeps a failed setup from reaching the automatic OK below.
        ShowText(WithCaughtReason("error in sub QCreportSetupForm"), vbOKOnly);
        return;
    }
    // A station calibrating one display type goes on without waiting for the operator.
    if (IsFactoryModeForOneDisplayType())
        btnOK_QCstuff_Click();
}

void FormCalFileMakeGeneral::btnStoreQCreport_Click() { QCreportSetupForm(0); }

void FormCalFileMakeGeneral::btnOK_QCstuff_Click()
{
    frameQCStuff->setVisible(false);
    // Modes 0 and 1 ask the unit for "P0" at cascade step 21, mode 2 goes to factory colour
    // calibration, and any other mode only hides the frame.
    if (geQCReportMode == 0 || geQCReportMode == 1)
        SendCmdToColorimeterAndSetResponseCascade("P0", 21, 0);
    else if (geQCReportMode == 2)
        GoToFactoryColorCalIfFileZero();
}

void FormCalFileMakeGeneral::GoToFactoryColorCalIfFileZero()
{
    // The factory form opens only with cal file 0 in use; any other file gets instructions and
    // nothing else.
    if (gintCalFileNo != 0) {
        ShowText("In order to test the unit after factory calibration and record proper values,\r"
                 "Please reset the colorimeter calibration file to factory default "
                     + gstrFactoryCalFileName
                     + " and re-acquire the measured values.  In order to do that, you may need to select All Cal "
                       "Types, quit the screen, select Cal File 0, and reselect the Cal file type.",
                 vbOKOnly);
        return;
    }
    frmCalFileMakeFactory::ShowModal();
}

void FormCalFileMakeGeneral::btnCancelQCstuff_Click() { frameQCStuff->setVisible(false); }
void FormCalFileMakeGeneral::btnOK2_Click() { frameLackingRefModelOrSN->setVisible(false); }
void FormCalFileMakeGeneral::btnFillWithBlanks_Click() { FillSetupFieldsWithPlaceholders(); }
void FormCalFileMakeGeneral::btnRecallSetupData_Click() { RecallQCSetupFile(); }
void FormCalFileMakeGeneral::btnRememberSetupData_Click() { SaveQCSetupFileAs(); }

void FormCalFileMakeGeneral::FillSetupFieldsWithPlaceholders()
{
    // Gives every one of the twelve boxes fixed dummy text, title included, so that no box is left
    // empty.
    textSetupTitle->setText("BlankSetup.txt");
    textSetupRefClmtrModel->setText("AA-AAA");
    textSetupRefClmtrSN->setText("00000000");
    textSetupDegC->setText("00");
    textSetupCalLocation->setText("AAA");
    textSetupRefMonitorMfgr->setText("AAAAAAAA");
    textSetupRefMonitorModel->setText("AAAA");
    textSetupRefClmtrCalDate->setText("AAAAAA");
    textSetupHumidityPercent->setText("AA");
    textSetupCalInitials->setText("AAA");
    textSetupRefMonitorType->setText("AAA");
    textSetupRefMonitorSN->setText("AAAAAAAAAA");
}

void FormCalFileMakeGeneral::RecallQCSetupFile()
{
    // A folder failure throws out of here to the caller; a cancelled dialog returns an empty path,
    // and then nothing is loaded.
    MakeFolderIfMissing(QCSetupFolder());
    const QString path = AskOpenFileName(QCSetupFolder() + "/DefaultQCSetup.txt", "All Files (*.*)");
    if (!path.isEmpty())
        GetSetupDataFromFile(path);
}

void FormCalFileMakeGeneral::SaveQCSetupFileAs()
{
    MakeFolderIfMissing(QCSetupFolder());
    // Saving under the offered name sets what QCreportSetupForm loads the next time the frame
    // opens.
    const QString path = AskSaveFileName(QCSetupFolder() + "/StartupQCSetup.txt", "Text File (*.txt*)");
    if (!path.isEmpty())
        StoreSetupFile(WithExtensionWhenNameHasNoDot(path, ".txt"));
}

// A missing file returns without a message. If the file is short, field() throws at its first
// missing line: the boxes filled so far keep the file's text, the rest keep what they had, and a
// message is shown.
void FormCalFileMakeGeneral::GetSetupDataFromFile(const QString& path)
{
    if (!afrmMain::FileOrDirExists(path))
        return;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot open");
        const QStringList fields = ReadQCSetupFields(file.readAll());
        // Boxes are filled in file order; a short file stops where its lines end.
        const auto field = [&fields](int n) {
            if (n > fields.size())
                throw std::runtime_error("too few lines");
            return fields.at(n - 1);
        };
        for (int n = 1; n <= 5; ++n)
            SetupBoxes().at(n - 1)->setText(field(n));
        // Turns false when either the model or the serial differs from the reference in use; the
        // comparison ignores trailing blanks on both sides.
        bool matchesRef = true;
        // The reference in use wins over the file's; a typed-in reference takes the file's.
        const auto refField = [&](int n, QLineEdit* box, QString& global) {
            const QString value = TrimTrailingBlanks(field(n));
            box->setText(value);
            // With a reference type set, the box shows the reference in use. With none set, the
            // file's value becomes the global that StoringTabDelimitedData later writes as "Ref
            // Unit".
            if (geRefClmtrType != 0) {
                if (value != TrimTrailingBlanks(global)) {
                    box->setText(TrimTrailingBlanks(global));
                    matchesRef = false;
                }
            } else {
                global = value;
            }
        };
        refField(6, textSetupRefClmtrModel, gstrRefClmtrModel);
        refField(7, textSetupRefClmtrSN, gstrRefClmtrSN);
        textSetupRefClmtrCalDate->setText(field(8));
        if (!matchesRef) {
            // The file's cal date is cleared when its reference differs from the one in use.
            textSetupRefClmtrCalDate->clear();
            // Below the buttons, where it hides none of the boxes it asks to fill.
            frameLackingRefModelOrSN->setVisible(true);
            frameLackingRefModelOrSN->raise();
        }
        for (int n = 9; n <= kSetupLines; ++n)
            SetupBoxes().at(n - 1)->setText(field(n));
    } catch (...) {
        ShowText(WithCaughtReason("error in GetSetupDataFromFile"), vbOKOnly);
    }
}

void FormCalFileMakeGeneral::StoreSetupFile(const QString& path)
{
    try {
        const qsizetype prefix = (QCSetupFolder() + "/").size();
        // A path shorter than the folder's prefix throws, the catch below shows the message, and
        // nothing is written.
        if (path.size() < prefix)
            throw std::runtime_error("no title");   // the chosen file is left as it was
        QByteArray bytes;
        const QList<QLineEdit*> boxes = SetupBoxes();
        bytes += FileBytes(path.mid(prefix) + "\r\n");
        for (int n = 2; n <= kSetupLines; ++n)
            bytes += FileBytes(boxes.at(n - 1)->text() + "\r\n");
        QString reason;
        // A refused write is reported with the system's reason, and the file is left to
        // WriteWholeFile's result.
        if (!WriteWholeFile(path, bytes, &reason)) {
            ShowText("error in StoreSetupFile\r" + WriteFailureText(QStringLiteral("The QC setup"), path, reason), vbOKOnly);
            return;
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in StoreSetupFile"), vbOKOnly);
    }
}
