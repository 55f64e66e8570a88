// The reference head's matrix list in the setup window: its ten names from the start-up
// string, the 96 names fetched once on the first scroll, and the pick of a matrix.
#include "calmake/frmCalFileMakeRefClmtrSetup.h"

#include "calmake/modCommRefClmtr.h"
#include "link/modSN_Recognize.h"
#include "platform/SettingsStore.h"

#include <QScrollBar>
#include <QSignalBlocker>

namespace {

// Returns the window only while its open flag is set, so the free functions at the end of this
// file do nothing while it is closed.
frmCalFileMakeRefClmtrSetup* Loaded()
{
    return gbooFrmCalFileMakeRefClmtrSetupIsOpen ? &RefClmtrSetupInstance() : nullptr;
}

// Name n (1-based) of a run of 20-character name fields; "blank" when its first code says so.
QString NameField(const QString& names, int n, bool (*isBlank)(int))
{
    // Field n covers characters 20n-20 to 20n-1: for n = 1 that is 0 to 19, and for n = 10 it is
    // 180 to 199. A field past the end of the string comes out empty and so reads "blank".
    const QString name = names.mid(20 * n - 20, 20);
    return name.isEmpty() || isBlank(name.at(0).unicode()) ? QStringLiteral("blank") : name;
}

} // namespace

void frmCalFileMakeRefClmtrSetup::ClearMatrixList()
{
    // Rebuilding the list is not the user scrolling or picking.
    const QSignalBlocker list(lstRefClmtrMatrixList);
    const QSignalBlocker bar(lstRefClmtrMatrixList->verticalScrollBar());
    lstRefClmtrMatrixList->clear();
}

void frmCalFileMakeRefClmtrSetup::AddMatrixListEntry(const QString& text)
{
    const QSignalBlocker list(lstRefClmtrMatrixList);
    const QSignalBlocker bar(lstRefClmtrMatrixList->verticalScrollBar());
    lstRefClmtrMatrixList->addItem(text);
}

void frmCalFileMakeRefClmtrSetup::SelectMatrixListEntry(int row)
{
    if (row >= 0 && row < lstRefClmtrMatrixList->count())
        lstRefClmtrMatrixList->setCurrentRow(row);
}

// Dropping the 96 names makes the next scroll fetch them again. A string that is not exactly ten
// 20-character fields (200 characters) leaves the list empty. Entry 0 is always the factory
// calibration file, and a name whose first code is above 128 shows as "blank".
void frmCalFileMakeRefClmtrSetup::WriteTenUserNamesToSetupList()
{
    ClearMatrixList();
    gstrRefClmtr96Names.clear();
    if (gstrRefClmtrTenNames.size() != 200)
        return;
    lstRefClmtrMatrixList->setEnabled(true);
    AddMatrixListEntry(" 0  " + gstrFactoryCalFileName);
    for (int n = 1; n <= 10; ++n)
        AddMatrixListEntry(QString::number(n) + "  " + NameField(gstrRefClmtrTenNames, n, [](int c) { return c > 128; }));
}

// The names are fetched again whenever what is held is not the full 1921 characters that the parse
// stores.
void frmCalFileMakeRefClmtrSetup::lstRefClmtrMatrixList_Scroll()
{
    // A disabled list (the names on their way) does not scroll.
    if (lstRefClmtrMatrixList->isEnabled() && gstrRefClmtr96Names.size() != 1921)
        RequestRefClmtr96MatrixNames();
}

// The list is disabled during the download, so further scrolls ask nothing. The reply to "D7" is
// awaited as 1925 bytes within 6 s, and step 17 routes it to
// ParseRefClmtr96MatrixNamesIfSetupOpen.
void frmCalFileMakeRefClmtrSetup::RequestRefClmtr96MatrixNames()
{
    ClearMatrixList();
    for (const char* line : {" ", "  Please Wait While", "  Matrix Name List", "  is Downloaded."})
        AddMatrixListEntry(QString::fromLatin1(line));
    lstRefClmtrMatrixList->setEnabled(false);
    SendRefClmtrMsg("D7\r", 1925, 6, 17);
}

void frmCalFileMakeRefClmtrSetup::ParseRefClmtr96MatrixNames()
{
    // The first two reply bytes are skipped and the next 1921 are kept as the names.
    gstrRefClmtr96Names = RefClmtrReplyText(gstrRefClmtrReply.mid(2, 1921));
    ClearMatrixList();
    AddMatrixListEntry(" 0 " + gstrFactoryCalFileName);
    for (int n = 1; n <= 96; ++n)
        AddMatrixListEntry(QString::number(n) + " " + NameField(gstrRefClmtr96Names, n, [](int c) { return c == 255; }));
    lstRefClmtrMatrixList->setEnabled(true);
}

// A row of -1 (no selection) is ignored, as is any click before the ten names are held. The row is
// the matrix number, because entry 0 is the factory file. It is stored, saved to the settings and
// then requested from the head.
void frmCalFileMakeRefClmtrSetup::lstRefClmtrMatrixList_Click(int row)
{
    if (row < 0 || gstrRefClmtrTenNames.isEmpty())
        return;
    giRefClmtrMatrixNo = row;
    SaveSetting("Settings", "giRefClmtrMatrixNo", QString::number(row));
    RequestRefClmtrMatrix();
}

void ParseRefClmtr96MatrixNamesIfSetupOpen()
{
    if (frmCalFileMakeRefClmtrSetup* w = Loaded())
        w->ParseRefClmtr96MatrixNames();
}

void WriteTenUserNamesToSetupListIfOpen()
{
    if (frmCalFileMakeRefClmtrSetup* w = Loaded())
        w->WriteTenUserNamesToSetupList();
}

void RefClmtrSetupSelectIdentityEntry()
{
    if (frmCalFileMakeRefClmtrSetup* w = Loaded())
        w->SelectMatrixListEntry(0);
}

void RefClmtrSetupShowMatrix()
{
    if (frmCalFileMakeRefClmtrSetup* w = Loaded()) {
        w->txt_Matrix_No->setText(QString::number(giRefClmtrMatrixNo));
        w->txtCurrentCalFileName->setText(gstrRefClmtrMatrixName);
    }
}
