// The test window's operator and shift lists: read at load, edited in the add/remove
// frame, written at unload when changed.
#include "qc/frmMultiPointMeasure.h"

#include "link/FormMyMessageBox.h"
#include "link/frmSetupQColorimeter.h"
#include "mainwindow/afrmMain.h"
#include "platform/FileWrites.h"
#include "qc/modOprShiftList.h"

// Each list file is written from its default bytes only when it does not exist yet, so an existing
// file is never overwritten. A failed write is reported, but the path is still read and the combo
// is still filled.
void frmMultiPointMeasure::LoadOperatorAndShiftLists()
{
    // kind 1 is the operator list and 2 is the shift list. FillOprOrShiftComboFromListLine uses
    // the same numbers to pick the combo.
    const struct {
        int kind;
        QString path;
        QByteArray initial;
    } lists[] = {{1, OperatorListPath(), DefaultOperatorListBytes()}, {2, ShiftListPath(), DefaultShiftListBytes()}};
    for (const auto& l : lists) {
        QString reason;
        if (!afrmMain::FileOrDirExists(l.path) && !WriteWholeFile(l.path, l.initial, &reason))
            ShowText(WriteFailureText(l.kind == 1 ? QStringLiteral("The operator list") : QStringLiteral("The shift list"),
                                      l.path, reason),
                     vbOKOnly);
        // OprShiftEntries in the fill step splits the file text into entries.
        FillOprOrShiftComboFromListLine(l.kind, FileTextOf(ReadBoundedFile(l.path)));
    }
    // Set after both fills. Adding items to an emptied combo makes its first item current, which
    // would otherwise replace the names in use in the edit text.
    cmbShiftName->setEditText(gstrShift);
    cmbOprName->setEditText(gvarOperator);
}

void frmMultiPointMeasure::FillOprOrShiftComboFromListLine(int kind, const QString& line)
{
    // Any kind other than 1 fills the shift combo.
    QComboBox* list = kind == 1 ? cmbOprName : cmbShiftName;
    list->clear();
    list->addItems(OprShiftEntries(FileBytes(line)));
}

// A name must be 1 to 3 characters and hold no tab, comma, CR or LF. For example, "AB" passes,
// "ABCD" fails, and "A,B" fails even though it is 3 long. Every failure shows the same length
// message.
bool frmMultiPointMeasure::IsOprShiftNameLengthOK(const QString& name)
{
    // A separator in a name would break the list file.
    static const QString separators = QStringLiteral("\t,\r\n");
    const bool hasSeparator = std::any_of(name.begin(), name.end(), [](QChar c) { return separators.contains(c); });
    if (name.isEmpty() || name.size() > 3 || hasSeparator) {
        ShowText("The Name Must Be 1 to 3 Letters Long", vbOKOnly);
        return false;
    }
    return true;
}

void frmMultiPointMeasure::AddToList(QComboBox* list, QLineEdit* box, bool& changed, const QString& listName)
{
    if (!IsOprShiftNameLengthOK(box->text()))
        return;
    // Padded to 3 with trailing spaces so "AB" matches a stored "AB " entry. SaveListFile expects
    // every entry to be exactly 3 long.
    const QString name = box->text().leftJustified(3, ' ');
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == name) {
            ShowText("That name already exists in the " + listName + " List", vbOKOnly);
            return;
        }
    }
    // The shown text is restored after the add, because adding to an empty combo makes the new
    // item current.
    const QString shown = list->currentText();
    list->addItem(name);
    list->setEditText(shown);
    // The flag is what makes the list get written when the window unloads.
    changed = true;
}

void frmMultiPointMeasure::DeleteFromList(QComboBox* list, QLineEdit* box, bool& changed, const QString& listName)
{
    if (!IsOprShiftNameLengthOK(box->text()))
        return;
    const QString name = box->text().leftJustified(3, ' ');
    // Checked before the lookup, so the last remaining item cannot be removed even when the name
    // matches it.
    if (list->count() == 1) {
        ShowText("The list must have at least one item in it.", vbOKOnly);
        return;
    }
    int found = -1;
    // With duplicate entries, the last match is the one removed.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == name)
            found = i;
    if (found < 0) {
        ShowText("That name does not exist in the " + listName + " List", vbOKOnly);
        return;
    }
    list->removeItem(found);
    // After a delete, the first item becomes current and its text goes back into the entry box.
    list->setCurrentIndex(0);
    box->setText(list->itemText(0));
    changed = true;
}

void frmMultiPointMeasure::btnAddOpr_Click() { AddToList(cmbOprName, txtAddNewOpr, booOprListChanged, "Operator"); }
void frmMultiPointMeasure::btnAddShift_Click() { AddToList(cmbShiftName, txtAddNewShift, booShiftListChanged, "Shift"); }
void frmMultiPointMeasure::btnDeleteOpr_Click()
{
    DeleteFromList(cmbOprName, txtAddNewOpr, booOprListChanged, "Operator");
}
void frmMultiPointMeasure::btnDeleteShift_Click()
{
    DeleteFromList(cmbShiftName, txtAddNewShift, booShiftListChanged, "Shift");
}

// The edit boxes start with the names in use, so a delete targets the current operator or shift.
void frmMultiPointMeasure::btnEditOprShiftList_Click()
{
    txtAddNewShift->setText(gstrShift);
    txtAddNewOpr->setText(gvarOperator);
    frmAddNew->show();
    frmAddNew->raise();
}

void frmMultiPointMeasure::cmbOprName_Click()
{
    // The combo selection becomes the global name in use and is mirrored into both text boxes.
    gvarOperator = cmbOprName->currentText();
    txtAddNewOpr->setText(gvarOperator);
    txtOpr->setText(gvarOperator);
}

void frmMultiPointMeasure::cmbShiftName_Click()
{
    gstrShift = cmbShiftName->currentText();
    txtAddNewShift->setText(gstrShift);
    txtShift->setText(gstrShift);
}

void frmMultiPointMeasure::SaveListFile(QComboBox* list, const QString& path, const QString& listName)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) {
        // A name of the wrong length is only reported; it is still written to the file.
        if (list->itemText(i).size() != 3)
            ShowText("wrong length name in " + listName + " list", vbOKOnly);
        entries << list->itemText(i);
    }
    // Replaced whole: a refused write keeps the list as it was.
    QString reason;
    if (!WriteWholeFile(path, OprShiftListLine(entries), &reason))
        ShowText(WriteFailureText("The " + listName + " list", path, reason), vbOKOnly);
}

// "Opr" is the list name used in this save's messages.
void frmMultiPointMeasure::SaveOperatorListFile() { SaveListFile(cmbOprName, OperatorListPath(), "Opr"); }
void frmMultiPointMeasure::SaveShiftListFile() { SaveListFile(cmbShiftName, ShiftListPath(), "Shift"); }

// The boxes show the names in use; a click opens the colorimeter set-up.
void frmMultiPointMeasure::txtOpr_Click() { frmSetupQColorimeter::ShowModal(); }
void frmMultiPointMeasure::txtShift_Click() { frmSetupQColorimeter::ShowModal(); }
