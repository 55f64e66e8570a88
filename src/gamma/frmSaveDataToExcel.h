#pragma once
// The report save's dialog: the product serial number and where the sheet goes (the
// workbook saved last, a copy of a picked one, or a new workbook). Modal; lives while shown.
#include "ui_frmSaveDataToExcel.h"

#include <QDialog>

class QTimer;

class frmSaveDataToExcel : public QDialog, public Ui::frmSaveDataToExcel {
    Q_OBJECT
public:
    explicit frmSaveDataToExcel(QWidget* parent = nullptr);
    // Opens the dialog modally; returns when it has closed.
    static void ShowModal();
    // The open dialog, or nullptr.
    static frmSaveDataToExcel* Instance();

    QTimer* tmrRunAfterFormLoads;   // 200 ms after load: the focus to the serial number

    void Form_Load();
    void tmrRunAfterFormLoads_Timer();
    void btnAppendToRecentFile_Click();
    void btnSelectReportTemplate_Click();
    void btnSimpleDataFile_Click();
    void btnCancel_Click();

private:
    void Choose(long choice);
};
