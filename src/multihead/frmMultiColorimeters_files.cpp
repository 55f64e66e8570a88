// The station's colour and flicker result files: tab-delimited ".xls" files with five
// header lines, one line per save, appended to the last file of the kind or saved as.
#include "multihead/frmMultiColorimeters.h"

#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <stdexcept>

namespace {
// This is the settings section that holds both remembered result paths.
const QString kSection = QStringLiteral("Settings");
const QString kTab = QStringLiteral("\t");
// A box's mark is found again by this object name, so each box gets at most one mark action.
const char* const kMarkName = "savedMark";

struct ResultKind {
    const char* key;
    const char* folder;
};
// Choice 1 means flicker. Any other value, 0 included, means colour. The folder is later joined to
// gstrBaseFilePath.
ResultKind KindOf(long choice)
{
    return choice == 1 ? ResultKind{"PreviousMultiFlickerFile", "/Multi Unit Flicker"}
                       : ResultKind{"PreviousMultiColorFile", "/Multi Unit Color"};
}

QString Repeat(const QString& s, int n) { return s.repeated(n); }

QStringList PositionNames(int groups)
{
    switch (groups) {
    case 1:
        return {"Center"};
    case 5:
        return {"U.Left", "U.Rt.", "Center", "L.Left", "L.Rt."};
    case 6:
        return {"U.Left", "U.Rt.", "Center", "L.Left", "L.Rt.", "C.Mid"};
    case 9:
        return {"U.Left", "U.Mid.", "U.Rt.", "C.Left", "C.Mid", "C.Rt.", "L.Left", "L.Mid", "L.Rt."};
    default:
        return {};
    }
}

// The icon is as tall as the box's font line and as wide as " x" plus 2 pixels. A centred "x" is
// drawn in the box's own font on a transparent background, so the mark matches the text beside it.
QIcon MarkIcon(const QLineEdit* box)
{
    const int h = box->fontMetrics().height();
    QPixmap pixmap(box->fontMetrics().horizontalAdvance(QStringLiteral(" x")) + 2, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setFont(box->font());
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("x"));
    return QIcon(pixmap);
}
} // namespace

// Tabs, CRs and LFs become blanks, so the text cannot split a tab-delimited field or line. For
// example, "A\tB" becomes "A B".
QString OneFieldText(QString text)
{
    text.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
    return text;
}

QAction* SavedMarkOf(const QLineEdit* box) { return box->findChild<QAction*>(QLatin1String(kMarkName)); }

// Returns false when no mark was ever made for the box, or when the mark is hidden.
bool IsMarkedSaved(const QLineEdit* box)
{
    const QAction* mark = SavedMarkOf(box);
    return mark && mark->isVisible();
}

void MarkSaved(QLineEdit* box)
{
    // Shown beside the value, never in it: whatever reads the text reads the value.
    QAction* mark = SavedMarkOf(box);
    // Made once per box and owned by it. Any later text change hides the mark, and because the
    // connection's context is the mark itself, the connection ends when the mark is destroyed.
    if (!mark) {
        mark = new QAction(MarkIcon(box), QStringLiteral(" x"), box);
        mark->setObjectName(QLatin1String(kMarkName));
        box->addAction(mark, QLineEdit::TrailingPosition);
        QObject::connect(box, &QLineEdit::textChanged, mark, [mark] { mark->setVisible(false); });
    }
    mark->setVisible(true);
}

void UnmarkSaved(QLineEdit* box)
{
    // A box that was never marked is left as it is.
    if (QAction* mark = SavedMarkOf(box))
        mark->setVisible(false);
}

QString PreviousResultFile(long choice)
{
    const ResultKind kind = KindOf(choice);
    // "Initial.xls" in the kind's folder is the default when nothing has been remembered yet.
    return GetSetting(kSection, kind.key, gstrBaseFilePath + kind.folder + "/Initial.xls");
}

QList<int> frmMultiColorimeters::ResultFileGroupBoxes() const
{
    // Layout 4 always gives this fixed list. A 0 entry yields a blank "Box" header and empty data
    // fields.
    if (geMultiColorimeterTestQty == 4)
        return {1, 3, 5, 7, 9, 0};   // the sixth place has no box on screen
    // Otherwise the groups are the boxes 1..9 that IsThisBoxInThisLayout accepts for the current
    // box count, in ascending order.
    const int n = HowManyBoxesAreThere();
    QList<int> boxes;
    for (int k = 1; k <= kStationBoxes; ++k)
        if (IsThisBoxInThisLayout(k, n))
            boxes << k;
    return boxes;
}

void frmMultiColorimeters::LabelAppendFileBtnAppropriately()
{
    try {
        QString rest = PreviousResultFile(geMultiColorimeterColorChoice);
        // A path under the base folder is shown relative to it; for example, base B and "B/Multi
        // Unit Color/Initial.xls" give "Multi Unit Color/Initial.xls". The empty check stops an
        // empty base from stripping a bare leading "/".
        const QString root = gstrBaseFilePath + '/';
        if (!gstrBaseFilePath.isEmpty() && rest.startsWith(root))
            rest = rest.mid(root.size());
        const QString caption = "Append xyY Data to File '" + rest + "'";
        mnuAppendToExistingExcelFile->setText(caption);
        btnSave_xyY_ColorToExcel->setText(caption);
    } catch (...) {
        ShowText(WithCaughtReason("error in sub LabelAppendFileBtnAppropriately"), vbOKOnly);
    }
}

// mode 1 appends to the remembered file, and mode 0 asks for a name. Because mode is passed by
// reference, a missing file turns 1 into 0 and the caller sees that.
void frmMultiColorimeters::StoreMultiUnitDataToNewOrAppendFile(int& mode)
{
    try {
        // Measuring is stopped on every box before any file work.
        StopMeasuringBoxesFrom(1);
        const long choice = geMultiColorimeterColorChoice;
        const ResultKind kind = KindOf(choice);
        MakeFolders(gstrBaseFilePath + kind.folder);   // only proposed: the write says why it cannot be used
        QString path = PreviousResultFile(choice);
        if (mode == 1 && !QFileInfo::exists(path)) {
            ShowText("File does not exist, need to create it.", vbOKOnly);
            mode = 0;
        }
        if (mode == 0) {
            path = AskSaveFileName(path, "Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)");
            if (path.isEmpty())
                return;
        }
        // Only the file name is checked, so a dot in a folder name does not count. "results"
        // becomes "results.xls", while "results.txt" is kept as it is.
        if (!QFileInfo(path).fileName().contains('.'))
            path += ".xls";
        // The path is remembered and the captions are relabelled before the line is written.
        SaveSetting(kSection, kind.key, path);
        LabelAppendFileBtnAppropriately();
        if (choice == 1)
            StoreTabDelimitedFlickerFile(path, mode);
        else
            StoreTabDelimitedColorFile(path, mode);
    } catch (...) {
        // A failed request ends silently: nothing written, nothing remembered.
    }
}

namespace {
// Adds one line to the result file, with its header lines first when the file is new, all
// or nothing: a refused write leaves the file as it was (a file it made is removed). False
// (and the message shown) when it cannot.
bool AppendResultLine(const QString& path, const QStringList& header, const QString& line, const char* routine)
{
    const bool exists = QFileInfo::exists(path);
    QString reason;
    // Appending nothing tells whether the file takes appends at all.
    if (exists && !AppendWhole(path, QByteArray(), &reason)) {
        ShowText("error in StoringTabDelimitedData\r" + FileFailureText(path, reason), vbOKOnly);
        return false;
    }
    // Header lines are written only when the file did not exist. Every line ends in CR LF.
    QString text;
    if (!exists)
        for (const QString& h : header)
            text += h + "\r\n";
    text += line + "\r\n";
    if (AppendText(path, text, &reason))
        return true;
    // The system's reason, not the guess that the file is open elsewhere.
    ShowText("error in " + QLatin1String(routine) + "\r" + FileFailureText(path, reason), vbOKOnly);
    return false;
}

QString LineStart(const QString& model, const QString& serial, const QString& verdict)
{
    const QDateTime now = CurrentDateTime();
    return QLocale().toString(now.date(), QLocale::ShortFormat) + kTab + now.toString(QStringLiteral("H:mm")) + kTab +
           OneFieldText(model) + kTab + OneFieldText(serial) + kTab + verdict + kTab;
}
} // namespace

void frmMultiColorimeters::StoreTabDelimitedColorFile(QString& path, int& /*mode*/)
{
    const QList<int> groups = ResultFileGroupBoxes();
    const QStringList names = PositionNames(int(groups.size()));
    QStringList header(5);
    header[0] = "xyY Color Data" + Repeat(kTab, 5);
    header[1] = "data file: " + Repeat(kTab, 5);
    for (int b = 1; b <= kStationBoxes; ++b) {
        header[0] += (gstrBoxSN[b].isEmpty() ? QString() : "Olvan SN#: " + gstrBoxSN[b]) + Repeat(kTab, 3);
        header[1] += (gstrBoxCalFileName[b].isEmpty() ? QString() : "Cal File: " + gstrBoxCalFileName[b]) + Repeat(kTab, 3);
    }
    header[2] = path + Repeat(kTab, 5);
    header[3] = Repeat(kTab, 5);
    header[4] = "Date\tTime\tUUT Model\tUUT SN#\tPass/No\t";
    QString data = LineStart(textModel->text(), textSN->text(), SetVerdictForFiles());
    for (int g = 0; g < groups.size(); ++g) {
        const int box = groups[g];
        header[2] += Repeat((box ? "Box" + BlankSigned(box) : QString()) + kTab, 3);
        header[3] += Repeat(names.value(g) + kTab, 3);
        header[4] += "x\ty\tY\t";
        // A stale box, or a 0 group, writes three empty fields.
        const bool shown = box && !IsBoxStale(box);
        const ShownReading& r = m_shown[box];
        data += (shown ? StationFileNumber(r.x, 3) : QString()) + kTab + (shown ? StationFileNumber(r.y, 3) : QString()) + kTab
            + (shown ? StationFileNumber(r.Y, 2) : QString()) + kTab;
    }
    // After a refused write, no mark is set and the results are not reset, so the same save can be
    // tried again.
    if (!AppendResultLine(path, header, data, "StoreTabDelimitedColorFile"))
        return;
    // Only boxes whose values were written get marks.
    for (int box : groups)
        if (box && !IsBoxStale(box))
            for (QLineEdit* t : {textMultiClmtr_x[box], textMultiClmtr_y[box], textMultiClmtr_L[box]})
                MarkSaved(t);
    // The verdict and box results are reset only after a successful write.
    ResetPassNoPassLabelAndBoxResults();
}

void frmMultiColorimeters::StoreTabDelimitedFlickerFile(QString& path, int& /*mode*/)
{
    const QList<int> groups = ResultFileGroupBoxes();
    const QStringList names = PositionNames(int(groups.size()));
    const QString discount =
        gbooFFT_Rolloff_On ? "Yes " + TellMeCurrentFFT_Rolloff_Type() + " Rolloff" : QStringLiteral("NO EIAJ Discount");
    // The layout is the same as the colour file's, but each slot is two columns wide (freq and
    // flicker).
    QStringList header(5);
    header[0] = "Flicker Data" + Repeat(kTab, 2) + discount + Repeat(kTab, 3);
    header[1] = "data file: " + Repeat(kTab, 5);
    for (int b = 1; b <= kStationBoxes; ++b) {
        header[0] += (gstrBoxSN[b].isEmpty() ? QString() : "Olvan SN#: " + gstrBoxSN[b]) + Repeat(kTab, 2);
        header[1] += (gstrBoxCalFileName[b].isEmpty() ? QString() : "Cal File: " + gstrBoxCalFileName[b]) + Repeat(kTab, 2);
    }
    header[2] = path + Repeat(kTab, 5);
    header[3] = Repeat(kTab, 5);
    header[4] = "Date\tTime\tModel\tSN#\tPass/No\t";
    QString data = LineStart(textModel->text(), textSN->text(), SetVerdictForFiles());
    for (int g = 0; g < groups.size(); ++g) {
        const int box = groups[g];
        header[2] += Repeat((box ? "Box" + BlankSigned(box) : QString()) + kTab, 2);
        header[3] += Repeat(names.value(g) + kTab, 2);
        header[4] += "freq\tflicker\t";
        const bool shown = box && !IsBoxStale(box);
        // The stored frequency and flicker strings are written exactly as shown.
        data += (shown ? m_shown[box].freq : QString()) + kTab + (shown ? m_shown[box].flicker : QString()) + kTab;
    }
    if (!AppendResultLine(path, header, data, "StoreTabDelimitedFlickerFile"))
        return;
    for (int box : groups) {
        // Unlike the colour file, a box is marked only if it also has a flicker value.
        if (box && !IsBoxStale(box) && !m_shown[box].flicker.isEmpty()) {
            MarkSaved(textFreq[box]);
            MarkSaved(TextFFTval[box]);
        }
    }
    ResetPassNoPassLabelAndBoxResults();
}
