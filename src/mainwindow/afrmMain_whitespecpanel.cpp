// The main window's white-spec panel and the procedures every spec change runs. The
// values are written by the white-spec sources; the verdict, the captions and the
// temporary spec fill in the rest of these procedures with their own code.
#include "mainwindow/afrmMain.h"
#include "link/modCalibCalculations.h"
#include "link/modUserCalRecord.h"
#include "platform/Controls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void afrmMain::BuildWhiteSpecPanel()
{
    if (FrameWhiteSpec)
        return;
    QWidget* central = centralWidget();
    FrameWhiteSpec = Named(new QGroupBox(central), "FrameWhiteSpec");
    auto* row = new QHBoxLayout(FrameWhiteSpec);
    auto box = [this, row](const char* name) { return Named(new QLineEdit(FrameWhiteSpec), name, row); };
    TextWhiteSpecFileName = box("TextWhiteSpecFileName");
    TextWhiteSpec1 = box("TextWhiteSpec1");
    TextWhiteSpec2 = box("TextWhiteSpec2");
    TextWhiteSpec3 = box("TextWhiteSpec3");
    TextWhiteSpecTolerance1 = box("TextWhiteSpecTolerance1");
    TextWhiteSpecTolerance2 = box("TextWhiteSpecTolerance2");
    btnTemporaryWhite = Named(new QPushButton("White Spec:", central), "btnTemporaryWhite");
    if (auto* layout = qobject_cast<QVBoxLayout*>(central->layout())) {
        layout->addWidget(FrameWhiteSpec);
        layout->addWidget(btnTemporaryWhite);
    }
}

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
    BuildWhiteSpecPanel();
    TextWhiteSpecFileName->setText(name);
    btnTemporaryWhite->setText(geCalFileType == 1 ? QStringLiteral("White Spec: Default. (CalMan File)")
                                                  : QStringLiteral("White Spec: \r") + name);
}
