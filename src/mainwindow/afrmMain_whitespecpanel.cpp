// The main window's white-spec panel and the procedures every spec change runs. The
// values are written by the white-spec sources; the verdict, the captions and the
// temporary spec fill in the rest of these procedures with their own code.
#include "mainwindow/afrmMain.h"
#include "link/modCalibCalculations.h"
#include "link/modUserCalRecord.h"

#include <QLineEdit>
#include <QPushButton>

void afrmMain::CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange()
{
    ApplySpecMatrixToWhiteSpec();
    PrintToleranceMode();
}

void afrmMain::PrintToleranceMode() {}

void afrmMain::WriteThisStringInto_txtCurrentMainFormCalFileName(const QString& name)
{
    txtCurrentMainFormCalFileName->setText(name);
}

void afrmMain::SetWhitePoint_or_ColorSpec_Captions() {}

void afrmMain::ChangeTextWhiteSpecFileName(const QString& name)
{
    TextWhiteSpecFileName->setText(name);
    btnTemporaryWhite->setText(geCalFileType == 1 ? QStringLiteral("White Spec: Default. (CalMan File)")
                                                  : QStringLiteral("White Spec: \r") + name);
}
