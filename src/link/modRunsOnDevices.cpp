#include "link/modRunsOnDevices.h"

#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "factory/FormCalHeaterControl.h"
#include "factory/frmMonochromatorScan.h"
#include "flicker/modFFTcal.h"
#include "gamma/frmMeasGamma.h"
#include "link/modDeviceStore.h"
#include "logging/frmContrastRatio.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmMeasPanel.h"
#include "qc/frmMultiPointMeasure.h"

#include <QLineEdit>
#include <array>

namespace {
using D = RunDevice;

// Entries that do not tell whether a run was under way (the head's link does not ask).
template <void (*End)()>
bool Untold(const QString&)
{
    End();
    return false;
}
void StopLiveReading() { MainForm().StopAutoMeasure(); }
// A black measurement given up on leaves no "Please Wait" standing in its window.
void ClearBlackMeasurementWait()
{
    auto* user = formQ_ColorimeterBlackCalibration::Instance();
    auto* factory = frmFactoryBlackAndRangeCal::Instance();
    for (QLineEdit* wait : {user ? user->editWaitMsg : nullptr, factory ? factory->editWaitMsg : nullptr})
        if (wait && wait->text().contains(QStringLiteral("Please Wait")))
            wait->clear();
}

const std::array kRuns{
    // Stores and runs that span several exchanges with the head.
    RunOnDevice{D::Head, "calibration-file maker", &Untold<StopCalMakeRunAfterLinkFailure>},
    RunOnDevice{D::Head, "calibration store", &Untold<frmCalFileSaveAs::StoreEndedByTheLink>},
    RunOnDevice{D::Head, "flicker calibration store", &Untold<FlickerCalStoreEndedByTheLink>},
    RunOnDevice{D::Head, "device store", &Untold<DeviceStoreEndedByTheLink>},
    // The live reading loop would only send to the failed head again.
    RunOnDevice{D::Head, "live reading", &Untold<StopLiveReading>},
    RunOnDevice{D::Head, "black measurement", &Untold<ClearBlackMeasurementWait>},
    RunOnDevice{D::Head, "count log", &Untold<frmFactoryBlackAndRangeCal::CountLogEndedByTheLink>},
    RunOnDevice{D::Head, "gamma", &frmMeasGamma::RunEndedByTheLink},
    RunOnDevice{D::Head, "stability", &frmz_LongStability::RunEndedByTheLink},
    RunOnDevice{D::Head, "contrast", &frmContrastRatio::RunEndedByTheLink},
    RunOnDevice{D::Head, "data logging", &frmSinglePointDataLogging::RunEndedByTheLink},
    RunOnDevice{D::Head, "Test Q2", &frmTestQ2::RunEndedByTheLink},
    RunOnDevice{D::Head, "Test Q1", &frmTestQ1::RunEndedByTheLink},
    RunOnDevice{D::Head, "Delta E", &frmMeasPanel::RunEndedByTheLink},
    RunOnDevice{D::Head, "QC test", &frmMultiPointMeasure::RunEndedByTheLink},
    RunOnDevice{D::Head, "monochromator scan", &Untold<frmMonochromatorScan::RunEndedByTheLink>},
    RunOnDevice{D::Head, "thermal program", &Untold<FormCalHeaterControl::RunEndedByTheLink>},
    // The heater window's and the monochromator window's own links end their runs here.
    RunOnDevice{D::HeaterBoard, "thermal program or cycle", &FormCalHeaterControl::RunEndedByTheHeaterBoard},
    RunOnDevice{D::LightSource, "thermal program", &FormCalHeaterControl::ProgramEndedByTheLightSource},
    RunOnDevice{D::Monochromator, "monochromator scan", &frmMonochromatorScan::ScanEndedByItsInstrument},
    RunOnDevice{D::PowerMeter, "monochromator scan", &frmMonochromatorScan::ScanEndedByItsInstrument},
    // The reference link ends the maker's reference run here (CS-2000, PR-650, second head).
    RunOnDevice{D::ReferenceInstrument, "calibration-file maker", &FormCalFileMakeGeneral::RunEndedByTheLink},
    RunOnDevice{D::ReferenceInstrument, "PR-650 spectral scan", &frmCalFileMakeRefClmtrSetup::ScanEndedByTheLink},
    // Their colours go out through the generator (gamma and intensity share a window).
    RunOnDevice{D::PatternGenerator, "gamma", &frmMeasGamma::RunEndedByTheLink},
    RunOnDevice{D::PatternGenerator, "contrast", &frmContrastRatio::RunEndedByTheLink},
    RunOnDevice{D::PatternGenerator, "Delta E", &frmMeasPanel::RunEndedByTheLink},
    // Test Q1's meter link ends the runs that pair the head with the CA-100.
    RunOnDevice{D::CA100, "Test Q1", &frmTestQ1::RunEndedByTheLink},
    RunOnDevice{D::CA100, "Test Q2", &frmTestQ2::RunEndedByTheMeter},
};
} // namespace

std::span<const RunOnDevice> RunsOnDevices() { return kRuns; }

QString RunDeviceName(RunDevice device)
{
    switch (device) {
    case D::Head: return QStringLiteral("colorimeter");
    case D::ReferenceInstrument: return QStringLiteral("reference colorimeter");
    case D::PatternGenerator: return QStringLiteral("pattern generator");
    case D::LightSource: return QStringLiteral("light source");
    case D::HeaterBoard: return QStringLiteral("heater board");
    case D::Monochromator: return QStringLiteral("monochromator");
    case D::PowerMeter: return QStringLiteral("power meter");
    case D::StationHead: return QStringLiteral("station colorimeter");
    case D::CA100: return QStringLiteral("CA-100");
    case D::Count: break;
    }
    return QString();
}

bool EndRunsOnDevice(RunDevice device, const QString& why)
{
    bool ended = false;
    for (const RunOnDevice& r : kRuns)
        if (r.device == device)
            ended = r.end(why) || ended;
    return ended;
}
