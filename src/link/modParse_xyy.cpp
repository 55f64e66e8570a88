/*
 * Turns the head's measurement reply into raw X, Y, Z and chromaticity x, y, Y, and also decodes
 * the status byte, the signed coefficient words of a reply and the two-command range change.
 * ParseN5ReplyToXYZ_xyY reads the error byte first, unpacks three 3-byte floats, keeps an
 * unaveraged copy, runs the low-light average, then derives x and y, stores the range byte and
 * notes the reading as parsed. Byte reads are 1-based and throw on a short reply; the parser
 * catches the throw and reports it, so values assigned before the short byte stay set. A range
 * change turns measuring off, stores "J7" and the requested command, both padded, and starts a
 * timer. SendSecondRangeChangeCmd sends the stored second command, awaiting 5 bytes and step 90.
 */
#include "link/modParse_xyy.h"

#include "link/FormMyMessageBox.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modHeadReadings.h"
#include "link/modLowLightAverage.h"
#include "link/modQfloat.h"

#include <QGroupBox>
#include <QListWidget>
#include <QTimer>
#include <stdexcept>

namespace {
// Byte at a 1-based position; a short reply ends the parse with its message.
int ByteAt(const QByteArray& reply, int pos)
{
    if (pos < 1 || pos > reply.size())
        throw std::out_of_range("reply too short");
    return static_cast<unsigned char>(reply.at(pos - 1));
}

double MeasurementValueAt(const QByteArray& reply, int pos)
{
    // The last of the three bytes is checked first, so a short reply throws instead of being
    // unpacked from fewer bytes.
    ByteAt(reply, pos + 2);
    return UnpackQ_floatMeasurement(reply.mid(pos - 1, 3));
}

void WriteDevelopmentListing(const QByteArray& reply)
{
    QListWidget* list = MainForm().ListDevelopment;
    auto b = [&reply](int i) { return QString::number(ByteAt(reply, i + 1)); };
    list->clear();
    list->addItems({"N5 reply from Q Colormtr:", "", "Bytes 0,1 = 'N5'", "", "Parse X example (similar for Y and Z)",
                    "Bytes 2,3 = X's sign bit + 15 bit fraction", "Byte 4= X's exponent (2's complement)",
                    "X= Bytes 2,3,4:   " + b(2) + "  " + b(3) + "  " + b(4) + " ",
                    "Y= Bytes 5,6,7:   " + b(5) + "  " + b(6) + "  " + b(7) + " ",
                    "Z= Bytes 8,9,10:  " + b(8) + "  " + b(9) + "  " + b(10) + " ", "",
                    "X= " + GeneralText(gdouRawX), "Y= " + GeneralText(gdouRawY), "Z= " + GeneralText(gdouRawZ), "",
                    "x= " + GeneralText(gdouRaw_x), "y= " + GeneralText(gdouRaw_y), "Y= " + GeneralText(gdouRaw_Y),
                    "Note: this xyY = form's xyY if cal file #0", ""});
    const int e = ByteAt(reply, 14);
    if (e == '0')
        list->addItem("Error Byte: 48 = '0' (OK)");
    else
        list->addItem("Error Byte: " + QString::number(e) + " = " + QString(QChar(e)));
    list->addItems({"", "Select menu item again to hide this list."});
}
} // namespace

void ParseN5ReplyToXYZ_xyY(const QByteArray& reply)
{
    try {
        // A reading the head flagged leaves the values of the last good one as they are.
        gintErrByte = ByteAt(reply, 14);
        if (IsFlaggedErrorByte(gintErrByte)) {
            NoteHeadReadingFlagged();
            return;
        }
        gdouRawX = MeasurementValueAt(reply, 3);
        gdouRawY = MeasurementValueAt(reply, 6);
        gdouRawZ = MeasurementValueAt(reply, 9);
        gdouRawX_BeforeAveraging = gdouRawX;
        gdouRawY_BeforeAveraging = gdouRawY;
        gdouRawZ_BeforeAveraging = gdouRawZ;
        // Averaging runs before x and y are derived, so the chromaticity follows the averaged
        // values; the _BeforeAveraging copies keep what the head sent.
        LowLightAverageReading();
        double s = gdouRawX + gdouRawY + gdouRawZ;
        // The floor keeps the division defined: a dark reading whose sum is 0 gives x = y = 0.
        if (s < 0.000001)
            s = 0.000001;
        gdouRaw_x = gdouRawX / s;
        gdouRaw_y = gdouRawY / s;
        gdouRaw_Y = gdouRawY;
        if (gbooDevelopmentListShown)
            WriteDevelopmentListing(reply);
        if (gintErrByte == 'L') {
            ShowAimingLightsOnWarning();
        } else {
            // Any accepted byte other than 'L' hides the warning and clears its flag, so the next
            // 'L' shows it again.
            MainForm().frmQ10LightsErr->hide();
            gbooAimingLightsWarningShown = false;
        }
        gintClmtrRange[0] = ByteAt(reply, 12);
        NoteHeadReadingParsed();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine ParseN5ReplyToXYZ_xyY"), vbOKOnly);
    }
}

void ShowAimingLightsOnWarning()
{
    if (geXYZ_AveragingType != 2)
        return;
    // Raw values are zeroed only for family 2; the frame is centred and shown once until the flag
    // is cleared.
    gdouRawX = gdouRawY = gdouRawZ = 0;
    if (gbooAimingLightsWarningShown)
        return;
    afrmMain& f = MainForm();
    QWidget* frame = f.frmQ10LightsErr;
    QWidget* host = frame->parentWidget() ? frame->parentWidget() : &f;
    frame->move((host->width() - frame->width()) / 2, (host->height() - frame->height()) / 2);
    frame->show();
    frame->raise();
    gbooAimingLightsWarningShown = true;
}

int GetRangeFromStatusByte(int b)
{
    // The top bit and the 32 bit are dropped, and the 64 bit becomes the half step h. For example,
    // 200 becomes 72, then h = 1 and 8 remain; 8 gives r = 2 and leaves 5, which gives r = 3, so
    // the result is 6. A 0 byte gives 1.
    if (b >= 128)
        b -= 128;
    int h = 0;
    if (b >= 64) {
        h = 1;
        b -= 64;
    }
    if (b >= 32)
        b -= 32;
    for (int i = 0; i < 2; ++i)
        if (b >= 9)
            b -= 9;
    int r = 1;
    if (b >= 3) {
        r = 2;
        b -= 3;
        if (b >= 3)
            r = 3;
    }
    return 2 * r - 1 + h;
}

double GetSignedCoeffFromReplyWord(int i)
{
    const QByteArray& reply = gstrAccumCommMsg[0];
    // Word i covers 1-based bytes 2i+1 and 2i+2, so i = 1 reads bytes 3 and 4, the ones just after
    // the two-byte echo.
    const int hi = 2 * i + 1, lo = 2 * i + 2;
    if (i < 0 || lo > reply.size()) {
        ShowText("error in sub GetSignedCoeffFromReplyWord", vbOKOnly);
        return 0;
    }
    double v = 256.0 * static_cast<unsigned char>(reply.at(hi - 1)) + static_cast<unsigned char>(reply.at(lo - 1));
    // Above 32768 the word is mirrored to a negative value: 40960 gives -8192 / 4096 = -2.0. The
    // word 4096 gives 1.0, and exactly 32768 stays 8.0.
    if (v > 32768)
        v = 32768 - v;
    return v / 4096;
}

// Shorter commands are padded with blanks; longer ones are cut to 20 bytes.
QByteArray PadRangeCmd(const QByteArray& cmd) { return cmd.leftJustified(20, ' ', true); }

void RequestRangeChangeCmd(const QByteArray& cmd)
{
    afrmMain& f = MainForm();
    // Measuring is turned off before the commands are queued, so no measurement exchange sits
    // between "J7" and the second command.
    f.TurnOffMeasurementProcess();
    gstrRangeCmdFirst = PadRangeCmd("J7");
    gstrRangeCmdSecond = PadRangeCmd(cmd);
    f.tmrWaitThenRunRangeChangeCmd->start();
}

void SendSecondRangeChangeCmd()
{
    SendCmdToColorimeterAndSetResponseCascade(gstrRangeCmdSecond, 5, 90);
}
