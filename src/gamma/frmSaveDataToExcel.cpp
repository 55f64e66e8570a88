/*
 * Collects the product serial number and one of three save choices into globals that StoreToExcel
 * reads once the modal dialog has returned. Form_Load resets the choice to no save and clears the
 * report path, labels the append button with the recorded recent file's name when one applies, and
 * starts a timer that moves focus to the serial number field. Each save button goes through
 * Choose, which stores the serial number before the choice and then closes. Cancel, or any other
 * way of closing, leaves the choice at no save.
 */
#include "gamma/frmSaveDataToExcel.h"

#include "gamma/modGammaExcel.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/ModalWindow.h"
#include "platform/SettingsStore.h"

#include <QFileInfo>
#include <QTimer>

namespace {
frmSaveDataToExcel* g_instance = nullptr;
}

// The timer is only wired up here. Form_Load starts it, and its handler stops it again.
frmSaveDataToExcel::frmSaveDataToExcel(QWidget* parent) : QDialog(parent, kWindowWithoutMinMax)
{
    setupUi(this);
    tmrRunAfterFormLoads = new QTimer(this);
    tmrRunAfterFormLoads->setObjectName("tmrRunAfterFormLoads");
    tmrRunAfterFormLoads->setInterval(200);
    connect(tmrRunAfterFormLoads, &QTimer::timeout, this, &frmSaveDataToExcel::tmrRunAfterFormLoads_Timer);
    connect(btnAppendToRecentFile, &QPushButton::clicked, this, &frmSaveDataToExcel::btnAppendToRecentFile_Click);
    connect(btnSelectReportTemplate, &QPushButton::clicked, this, &frmSaveDataToExcel::btnSelectReportTemplate_Click);
    connect(btnSimpleDataFile, &QPushButton::clicked, this, &frmSaveDataToExcel::btnSimpleDataFile_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmSaveDataToExcel::btnCancel_Click);
}

void frmSaveDataToExcel::ShowModal() { ShowNewModal(g_instance); }

frmSaveDataToExcel* frmSaveDataToExcel::Instance() { return g_instance; }

void frmSaveDataToExcel::Form_Load()
{
    setWindowTitle(CaptionWithVersion("Save Data To Excel"));
    MainForm().CreateGammaGamutFolderIfItIsMissing();
    // Only custom test 0 in a mode that has a recent-file key gets the file name on the button;
    // any other case keeps the button's designer text.
    if (glngExcelCustomTestNumber == 0 && !RecentReportFileKey().isEmpty()) {
        const QString path = GetSetting("Settings", RecentReportFileKey(), DefaultRecentReportPath());
        btnAppendToRecentFile->setText("Add Data to Current File: '" + QFileInfo(path).fileName() + "'");
    }
    gstrExcelReportFilePath.clear();
    // Cleared first so that a close by Cancel or the title bar reads as no save.
    geSaveToExcelChoice = kNoSave;
    txtUserProductSerialNumber->setText("SNxx");
    tmrRunAfterFormLoads->start();
}

void frmSaveDataToExcel::tmrRunAfterFormLoads_Timer()
{
    // Stopped before acting, so the focus moves once rather than every 200 ms.
    tmrRunAfterFormLoads->stop();
    txtUserProductSerialNumber->setFocus();
}

void frmSaveDataToExcel::Choose(long choice)
{
    // For example, "SN 12 A" is stored as "SN_12_A".
    gstrUserProductSerialNumber = ReplaceSpacesWithUnderlinesInString(txtUserProductSerialNumber->text());
    geSaveToExcelChoice = choice;
    close();
}

void frmSaveDataToExcel::btnAppendToRecentFile_Click() { Choose(kAppendToRecentFile); }
void frmSaveDataToExcel::btnSelectReportTemplate_Click() { Choose(kSelectReportTemplate); }
void frmSaveDataToExcel::btnSimpleDataFile_Click() { Choose(kSimpleDataFile); }
void frmSaveDataToExcel::btnCancel_Click() { close(); }
