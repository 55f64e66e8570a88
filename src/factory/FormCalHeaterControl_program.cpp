// The editor of stepped thermal programs: the line buttons, insert mode, comments, the
// erase buttons, the seconds of a line, and the program files.
#include "factory/FormCalHeaterControl.h"

#include "factory/FormCalHeaterControl_text.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

using heater_window::LeadingNumber;
using heater_window::RoundToLong;
using heater_window::Trap;

namespace {
// A number in a program line: "." and up to 15 digits, whatever the desktop.
QString ProgramNumber(double v) { return QString::number(v, 'g', 15); }

// ReadThermalTestProgramFields stops after this many fields, so any lines after that in a file are
// not loaded.
constexpr int kMostProgramLines = 10001;
constexpr int kMostFieldLength = 4096;          // a longer field keeps its start
// 16 << 20 is 16 MiB, the most bytes read from a program file when loading it.
constexpr qint64 kMostProgramFileBytes = 16 << 20;
const char* const kProgramFilter = "Olvan Thermal Test Files (*.txt*)";
// SetInsertMode shows this caption when insert mode is off and the next one when it is on.
const char* const kInsertCaption = "Insert Next Cmd";
const char* const kInsertingCaption = "Will Be Inserted";
} // namespace

QString FormCalHeaterControl::ThermalTestFolder() { return DataPath("Thermal Intensity Test Data"); }

// Without removing the frame from its layouts, the layout would move it again and override the
// geometry that the show button sets.
void FormCalHeaterControl::ConnectEditor()
{
    // The editor lies over the sinusoidal panel while it is shown, outside the layout.
    if (QLayout* l = FrameThermalTestCommandCreate->parentWidget()->layout())
        l->removeWidget(FrameThermalTestCommandCreate);
    if (auto* right = findChild<QLayout*>(QStringLiteral("layoutRight")))
        right->removeWidget(FrameThermalTestCommandCreate);
    FrameThermalTestCommandCreate->setAutoFillBackground(true);  // it covers what lies under it
    FrameThermalTestCommandCreate->hide();

    // Each number box starts with its opening value, or 0 when that is not a whole number.
    // EditorNumber hands this entry to ReadTypedBox as the last good value.
    for (QLineEdit* box : {TextOL462_fL_target, TextOL462_fL_target2, TextSecondsToWait, TextMinutesToWait, TextHoursToWait,
                           TextDegF_toSet})
        m_editorNumbers[box] = WholeTypedNumber(box->text()).value_or(0);
    // Each click adds every line the generator returns. An empty list, as when a number is
    // refused, adds nothing.
    auto line = [this](QPushButton* button, std::function<QStringList()> lines) {
        connect(button, &QPushButton::clicked, this, Trapped(button->objectName() + "_Click", [this, lines] {
                    for (const QString& l : lines())
                        AddItemToListThermalTestControl(l);
                }));
    };
    // Numbers go into the line from the value, with "." whatever the desktop: the runner and
    // the file's field reading read "." only, and a "," would split the line.
    line(btnOL462_Set_fL, [this] {
        const std::optional<double> fL = EditorNumber(TextOL462_fL_target, "the fL target");
        // The extra " " gives two blanks after the colon: an fL of 12.5 becomes "OL462 Set fL:
        // 12.5".
        return fL ? QStringList{"OL462 Set fL: " + QStringLiteral(" ") + ProgramNumber(*fL)} : QStringList{};
    });
    line(btnOL462_LampOn, [] { return QStringList{"OL462 Lamp On"}; });
    line(btnOL462_LampOff, [] { return QStringList{"OL462 Lamp Off"}; });
    line(btnOL462_ShutterOpen, [] { return QStringList{"OL462 Shutter Open"}; });
    line(btnOL462_ShutterClose, [] { return QStringList{"OL462 Shutter Close"}; });
    line(btnOL462_AskStatus, [] { return QStringList{"OL462 Status?"}; });
    line(btnFreezeAperture, [] { return QStringList{"OL462 Freeze Aperture"}; });
    // A typed 30 gives "Wait: 30 sec", which TellMeSecondsInThisWaitString reads back as 30
    // seconds.
    const auto wait = [this](QLineEdit* box, const char* name, const char* unit) {
        const std::optional<double> n = EditorNumber(box, name);
        return n ? QStringList{"Wait: " + ProgramNumber(*n) + unit} : QStringList{};
    };
    line(btnWaitSec, [wait, this] { return wait(TextSecondsToWait, "the seconds to wait", " sec"); });
    // "Wait: 2 min" is read back as 120 seconds.
    line(btnWaitMin, [wait, this] { return wait(TextMinutesToWait, "the minutes to wait", " min"); });
    line(btnLogOlvanA, [] { return QStringList{"Log Olvan Routine A"}; });
    line(btnLogOlvanB, [] { return QStringList{"Log Olvan Routine B"}; });
    line(btnAddDashes, [] { return QStringList{"   --------------"}; });

    const std::pair<QPushButton*, void (FormCalHeaterControl::*)()> buttons[] = {
        {btnShowSteppedThermalTestCreateEditor, &FormCalHeaterControl::btnShowSteppedThermalTestCreateEditor_Click},
        {btnCloseThermalTestEditor, &FormCalHeaterControl::btnCloseThermalTestEditor_Click},
        {btnInsertMode, &FormCalHeaterControl::btnInsertMode_Click},
        {btnEraseAll, &FormCalHeaterControl::btnEraseAll_Click},
        {btnEraseSelected, &FormCalHeaterControl::btnEraseSelected_Click},
        {btnEraseLast, &FormCalHeaterControl::btnEraseLast_Click},
        {btnAddComment, &FormCalHeaterControl::btnAddComment_Click},
        {btnSetDegF, &FormCalHeaterControl::btnSetDegF_Click},
        {btnWaitHours, &FormCalHeaterControl::btnWaitHours_Click},
        {btnOL462_Set_fL_WaitFreezeWait, &FormCalHeaterControl::btnOL462_Set_fL_WaitFreezeWait_Click},
        {btnSaveThermalTestToFile, &FormCalHeaterControl::btnSaveThermalTestToFile_Click},
        {btnGetTermalTestFile, &FormCalHeaterControl::btnGetTermalTestFile_Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this,
                Trapped(button->objectName() + "_Click", [this, handler = handler] { (this->*handler)(); }));
}

// The editor is centred over the sinusoidal panel but never placed above the top of
// PictureThermalTest. For example, a panel at top 100 and height 400 with an editor 300 high gives
// 150; if the picture starts at 200, the top is 200.
void FormCalHeaterControl::btnShowSteppedThermalTestCreateEditor_Click()
{
    QWidget* editor = FrameThermalTestCommandCreate;
    editor->adjustSize();
    const QRect panel = FrameSinusoidalTest->geometry();
    // Expanding to minimumSizeHint keeps the editor from being smaller than its contents allow.
    const QSize size = editor->sizeHint().expandedTo(editor->minimumSizeHint());
    // Over the cycle's graph, below its "Stop Test", heat indicator and readings: a running
    // cycle can be watched and stopped while a program is written.
    const int top = qMax(panel.top() + (panel.height() - size.height()) / 2,
                         PictureThermalTest->mapTo(this, QPoint(0, 0)).y());
    editor->setGeometry(panel.left() + (panel.width() - size.width()) / 2, top, size.width(), size.height());
    editor->show();
    // The frame is outside any layout, so raise() is what puts it above the widgets it covers.
    editor->raise();
}

void FormCalHeaterControl::btnCloseThermalTestEditor_Click() { FrameThermalTestCommandCreate->hide(); }

// The flag and the button caption are always changed together here.
void FormCalHeaterControl::SetInsertMode(bool on)
{
    booInsertNextCmd = on;
    btnInsertMode->setText(on ? kInsertingCaption : kInsertCaption);
}

void FormCalHeaterControl::btnInsertMode_Click() { SetInsertMode(!booInsertNextCmd); }

void FormCalHeaterControl::AddItemToListThermalTestControl(const QString& line)
{
    Trap("error in sub AddItemToListThermalTestControl", [&] {
        QListWidget* list = ListThermalTestControl;
        // An empty list has no row to insert at, so insert mode is dropped and the line is
        // appended.
        if (list->count() == 0 && booInsertNextCmd)
            SetInsertMode(false);
        int k = 0;
        if (booInsertNextCmd) {
            // The new line takes the selected row, which puts it above the selected line. k =
            // selected + 1 keeps the selection on the line that was selected before.
            const int selected = list->currentRow();
            // With no selection the throw reaches Trap before SetInsertMode(false), so insert mode
            // stays on.
            if (selected < 0)
                throw std::runtime_error("no line selected");
            k = selected + 1;
            list->insertItem(selected, line);
            SetInsertMode(false);
        } else {
            list->addItem(line);
            k = list->count() - 1;
        }
        list->setCurrentRow(qMin(k, list->count() - 1));
    });
}

void FormCalHeaterControl::btnEraseAll_Click() { ListThermalTestControl->clear(); }

void FormCalHeaterControl::btnEraseLast_Click()
{
    Trap("error in sub btnEraseLast_Click", [this] {
        // takeItem gives the item up to the caller, so it is deleted here.
        if (ListThermalTestControl->count() > 0)
            delete ListThermalTestControl->takeItem(ListThermalTestControl->count() - 1);
    });
}

void FormCalHeaterControl::btnEraseSelected_Click()
{
    Trap("error in sub btnEraseSelected_Click", [this] {
        QListWidget* list = ListThermalTestControl;
        const int selected = list->currentRow();
        if (list->count() == 0 || selected < 0)
            return;
        delete list->takeItem(selected);
        // The selection moves to the line that took the erased one's place. After erasing row 4 of
        // 5 lines, row 3 is selected.
        if (list->count() > 0)
            list->setCurrentRow(qMin(selected, list->count() - 1));
    });
}

void FormCalHeaterControl::btnAddComment_Click()
{
    const QString text = TextThermalTestComment->text();
    // TellMeSecondsInThisWaitString finds "Wait:" and "Log Olvan Routine A" anywhere in a line, so
    // a comment holding such words would be counted as a wait.
    for (const char* word : {"OL462", "Set deg F", "Wait", "Log Olvan Routine"}) {
        if (text.contains(QLatin1String(word))) {
            ShowText(QStringLiteral("Cannot have '%1' in comment.").arg(word), vbOKOnly);
            return;
        }
    }
    // The "_**_ " prefix marks the line as a comment.
    AddItemToListThermalTestControl("_**_ " + text);
}

void FormCalHeaterControl::btnSetDegF_Click()
{
    Trap("error in btnSetDegF_Click", [this] {
        const std::optional<double> degF = EditorNumber(TextDegF_toSet, "deg F");
        if (!degF)
            return;
        AddItemToListThermalTestControl("Set deg F: " + ProgramNumber(*degF) + "    (th2 = "
                                        + QString::number(TellMe_th2_FromDegF(*degF), 'f', 1) + ")");
    });
}

void FormCalHeaterControl::btnWaitHours_Click()
{
    const std::optional<double> n = EditorNumber(TextHoursToWait, "the hours to wait");
    if (!n)
        return;
    const QString hours = ProgramNumber(*n);
    // Only exactly "1" gets " hour"; 'g' formatting writes 1.0 as "1". Both " hour" and " hrs" are
    // read back as hours.
    AddItemToListThermalTestControl("Wait: " + hours + (hours == "1" ? " hour" : " hrs"));
}

std::optional<double> FormCalHeaterControl::EditorNumber(QLineEdit* box, const QString& name)
{
    // operator[] creates an entry at 0 for a box that was not seeded in ConnectEditor.
    double& lastGood = m_editorNumbers[box];
    if (!ReadTypedBox(box, name, lastGood))
        return std::nullopt;
    return lastGood;
}

void FormCalHeaterControl::btnOL462_Set_fL_WaitFreezeWait_Click()
{
    const std::optional<double> fL = EditorNumber(TextOL462_fL_target2, "the fL target");
    if (!fL)
        return;
    // Each added line goes through AddItemToListThermalTestControl. In insert mode only the first
    // of the four is inserted, because the mode turns off after it, and the other three are
    // appended at the end.
    for (const QString& l : {"OL462 Set fL: " + QStringLiteral(" ") + ProgramNumber(*fL), QStringLiteral("Wait: 1 min"),
                             QStringLiteral("OL462 Freeze Aperture"), QStringLiteral("Wait: 1 min")})
        AddItemToListThermalTestControl(l);
}

// A "Log Olvan Routine A" line counts as 10 seconds and is checked before any "Wait:". A line with
// neither gives 0.
long FormCalHeaterControl::TellMeSecondsInThisWaitString(const QString& line)
{
    long seconds = 0;
    Trap("error in TellMeSecondsInThisWaitString", [&] {
        if (line.contains(QLatin1String("Log Olvan Routine A"))) {
            seconds = 10;
            return;
        }
        const qsizetype at = line.indexOf(QLatin1String("Wait:"));
        if (at < 0)
            return;
        // Only the 20 characters after "Wait:" are looked at, and "min" is checked before the hour
        // words. "Wait: 1.5 hrs" gives 5400, and "Wait: 30 sec" matches no unit and stays 30.
        const QString after = line.mid(at + 5, 20);
        double n = LeadingNumber(after);
        if (after.contains(QLatin1String("min")))
            n *= 60;
        else if (after.contains(QLatin1String("hrs")) || after.contains(QLatin1String("hour")))
            n *= 3600;
        seconds = RoundToLong(n);
    });
    return seconds;
}

void FormCalHeaterControl::btnSaveThermalTestToFile_Click()
{
    Trap("error in sub btnSaveTestToFile", [this] {
        QListWidget* list = ListThermalTestControl;
        if (list->count() == 0) {
            ShowText("The list is empty, will not save to file.", vbOKOnly);
            return;
        }
        const QString folder = ThermalTestFolder();
        MakeFolders(folder);   // only proposed: a folder that cannot be made is said by the write
        QString path = AskSaveFileName(QDir(folder).filePath("BlankFile"), kProgramFilter);
        if (path.isEmpty())
            return;
        // The name decides, not a dot somewhere in the folders (hidden folders are common here).
        if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
            path += ".txt";
        // Both No and Cancel leave without writing.
        if (QFileInfo::exists(path) && ShowText("That file already exists. Overwrite it?", vbYesNoCancel) != vbYes)
            return;
        QByteArray text;
        for (int i = 0; i < list->count(); ++i)
            text += FileBytes(list->item(i)->text() + "\r\n");
        text += "\r\n";
        QString reason;
        if (!WriteWholeFile(path, text, &reason))
            ShowText("error in sub btnSaveTestToFile\r" + WriteFailureText(QStringLiteral("The program"), path, reason),
                     vbOKOnly);
    });
}

// Fields are split by commas and line ends, and a CR LF counts as one separator. The first empty
// field, from a blank line or ",,", ends the reading. For example, "a,b\r\n\r\nc" gives only a and
// b.
QStringList FormCalHeaterControl::ReadThermalTestProgramFields(const QByteArray& file)
{
    QStringList fields;
    const qsizetype n = file.size();
    qsizetype pos = 0;
    auto atLineEnd = [&](qsizetype p) { return file.at(p) == '\r' || file.at(p) == '\n'; };
    while (pos < n && fields.size() < kMostProgramLines) {
        // Leading blanks and tabs are skipped, but trailing blanks in an unquoted field are kept.
        while (pos < n && (file.at(pos) == ' ' || file.at(pos) == '\t'))
            ++pos;
        QByteArray field;
        if (pos < n && file.at(pos) == '"') {
            // A quote that is never closed makes the field run to the end of the file, cut to
            // kMostFieldLength.
            const qsizetype close = file.indexOf('"', pos + 1);
            const qsizetype end = close < 0 ? n : close;
            field = file.mid(pos + 1, qMin<qsizetype>(end - pos - 1, kMostFieldLength));
            pos = close < 0 ? n : close + 1;
            while (pos < n && file.at(pos) != ',' && !atLineEnd(pos))  // what follows the quote is dropped
                ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < n && file.at(pos) != ',' && !atLineEnd(pos))
                ++pos;
            field = file.mid(start, qMin<qsizetype>(pos - start, kMostFieldLength));
        }
        if (pos < n) {
            if (file.at(pos) == '\r' && pos + 1 < n && file.at(pos + 1) == '\n')
                ++pos;
            ++pos;
        }
        if (field.isEmpty())
            break;
        fields << FileTextOf(field);
    }
    return fields;
}

void FormCalHeaterControl::btnGetTermalTestFile_Click()
{
    Trap("error in subroutine btnGetTermalTestFile", [this] {
        // Insert mode is turned off so that the loaded lines are appended in file order.
        SetInsertMode(false);
        const QString folder = ThermalTestFolder();
        // Only for the dialog to show a file: a folder or file that cannot be made loses nothing.
        const QString blank = QDir(folder).filePath("BlankFile.txt");
        // The blank file is written only when the folder exists and the file is not already there.
        if (MakeFolders(folder) && !QFileInfo::exists(blank))
            WriteWholeFile(blank, "x\r\n");
        const QString path = AskOpenFileName(QDir(folder).filePath("New.txt"), kProgramFilter);
        if (path.isEmpty())
            return;
        QFile file(path);
        // The throw is caught by Trap, which handles the error.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("not readable");
        // A program is short; a huge file gives what its start holds.
        const QStringList lines = ReadThermalTestProgramFields(file.read(kMostProgramFileBytes));
        // The list is cleared only after the file has been opened and read, so a file that cannot
        // be opened leaves the current program in place.
        ListThermalTestControl->clear();
        for (const QString& l : lines)
            AddItemToListThermalTestControl(l);
    });
}

