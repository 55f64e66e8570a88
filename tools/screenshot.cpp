// qcolorimeter-screenshot: starts the main window against a simulated head, lets it
// measure, and saves a picture of the window at each size factor given. A helper for
// looking at the layout, run by scripts/screenshot; not a test.
#include "factory/FormCalHeaterControl.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaStepData.h"
#include "link/frmSetupQColorimeter.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "patterns/ModPatGenFastDraw.h"
#include "multihead/frmMultiColorimeters.h"
#include "multihead/frmMultiColorimetersSetup.h"
#include "sim/SimStation.h"
#include "mainwindow/afrmMain_settings.h"
#include "link/modParse_xyy.h"
#include "platform/DataRoot.h"
#include "platform/MessageSink.h"
#include "platform/SettingsStore.h"
#include "sim/SimHead.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <cmath>
#include <cstdio>

namespace {
// Messages are written out and answered at once: nobody is there to press a button.
class PrintingSink : public MessageSink {
public:
    int show(const QString& text, int buttons, const QString&) override
    {
        QTextStream(stderr) << "message: " << text << Qt::endl;
        return DefaultAnswerForButtons(buttons);
    }
};

void RunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
// The station window with nine simulated heads: layouts 0, 3 and 6 in colour, flicker
// and Y only, each measuring, and its setup window over it.
int StationPictures(const QDir& out)
{
    SimStation station(9);
    if (!station.isRunning()) {
        QTextStream(stderr) << "simulated station: " << station.errorString() << Qt::endl;
        return 1;
    }
    station.mapPorts(1);
    for (int k = 1; k <= 9; ++k) {
        station.head(k).setXYZ(90 + k, 100 + k, 105 - k);
        station.head(k).setFlickerWaveform(40000, {{double(10 * k), 0.05 * k}});
        SaveSetting("Settings", QStringLiteral("gintMultiColorPortNoPanel%1").arg(k), QString::number(k));
    }
    SaveSetting("Settings", "gbooMultiColorimterBU_DataAnd_NG_OK_Visible", "True");
    SaveSetting("Settings", "gbooShow_xyY_MultiPassNoPass", "True");
    SaveSetting("Settings", "gstrBoxName5", "Center");
    SaveSetting("Settings", "gstrCurrentBrightnessUniformityFileNamePath",
                DataRoot() + "/BrightnessUniformity/Group/batch7.xls");
    const struct {
        const char* name;
        long choice;
        bool yOnly;
    } modes[] = {{"colour", 0, false}, {"flicker", 1, false}, {"yonly", 0, true}};
    for (const auto& mode : modes) {
        for (int layout : {0, 3, 6}) {
            SaveSetting("Settings", "MultiColorimeterTestProbeQty", QString::number(layout));
            SaveSetting("Settings", "gbooMultipleColorimetersShowsYonly", mode.yOnly ? "True" : "False");
            geMultiColorimeterColorChoice = mode.choice;
            frmMultiColorimeters w;
            w.Form_Load();
            w.show();
            RunFor(1500);   // the heads hooked up
            w.btnRunMeas_Click(5);
            RunFor(2500);   // readings, or the flicker countdown and values
            const QString file = out.filePath(QStringLiteral("station_%1_layout%2.png").arg(mode.name).arg(layout));
            if (!w.grab().save(file))
                QTextStream(stderr) << "could not write " << file << Qt::endl;
            else
                std::printf("%s\n", qPrintable(file));
            frmMultiColorimetersSetup setup(&w);
            setup.Form_Load();
            setup.show();
            RunFor(200);
            const QString setupFile = out.filePath(QStringLiteral("setup_%1_layout%2.png").arg(mode.name).arg(layout));
            if (!setup.grab().save(setupFile))
                QTextStream(stderr) << "could not write " << setupFile << Qt::endl;
            setup.close();
            w.close();
        }
    }
    return 0;
}
// The gamma window's four graph views and its gamut chart over an 8-step four-colour run
// of a display of gamma 2.2, written as gamma_view3.png .. gamma_view7.png.
int GammaPictures(const QDir& out)
{
    MainForm();
    gD = kIdentityMatrix;
    giMaxVideoLevel = 256;
    geGammaTestMode = 0;
    frmMeasGamma w;
    w.Form_Load();
    w.show();
    w.geGammaRunAndGraph4ColorsOrWhiteAndRGBpct = 1;
    glngGammaStepsInData = glngNumberOfGammaSteps = 8;
    const double x[4] = {0.3127, 0.64, 0.30, 0.15}, y[4] = {0.3290, 0.33, 0.60, 0.06};
    const double top[4] = {100, 21, 72, 7};
    for (int s = 0; s <= 8; ++s) {
        const double video = s == 8 ? 0 : 255 - 32 * s;
        gGammaVidCnt[s] = video;
        for (int c = 0; c < 4; ++c) {
            gYGammaVal[c][s] = top[c] * std::pow(video / 255.0, 2.2 + 0.05 * c) + 0.05;
            g_x_or_u_GammaVal[c][s] = x[c] + 0.002 * s;
            g_y_or_v_GammaVal[c][s] = y[c] - 0.001 * s;
        }
    }
    w.UnlockGraphAndColorButtons();
    const QList<QPair<long, QAbstractButton*>> views = {{3, w.btnShowGammaAnd_xyGraph}, {4, w.btnShowLogYandGamma},
                                                         {5, w.btnShowGammaAndDeltaY}, {6, w.btnShowGammaAndDeltaYpercent},
                                                         {7, w.btnShowNTSC_RGB_graph}};
    for (const auto& [view, button] : views) {
        w.btnCloseGraph->click();
        button->click();
        RunFor(500);
        const QString file = out.filePath(QStringLiteral("gamma_view%1.png").arg(view));
        if (w.grab().save(file))
            std::printf("%s\n", qPrintable(file));
    }
    w.close();
    return 0;
}
void SaveGrab(QWidget& w, const QString& file)
{
    if (w.grab().save(file))
        std::printf("%s\n", qPrintable(file));
    else
        QTextStream(stderr) << "could not write " << file << Qt::endl;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Olvan Colorimeter");
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: qcolorimeter-screenshot folder [factor...]" << Qt::endl;
        return 2;
    }
    const QDir out(args.takeFirst());
    // "--chart=N" starts with chart kind N (0 bars, 1 CIE, 2 zoom, 3 three charts);
    // "--tempwhite" opens the temporary white spec's panel and learning frame;
    // "--potadvice" switches the adjustment advice on; "--mode=N" picks display mode N
    // (0 xyY .. 6 L*Hc), "--rgbmode=N" the RGB style; "--flicker=percent|dB|signal"
    // shows the flicker view of a strongly flickering source in that unit;
    // "--xyzparse" opens the programmer's reply list; "--station" pictures the station.
    QString chart, mode, rgbMode, flicker;
    const bool tempWhite = args.removeAll("--tempwhite") > 0;
    const bool potAdvice = args.removeAll("--potadvice") > 0;
    const bool xyzParse = args.removeAll("--xyzparse") > 0;
    // "--windows" also pictures the colorimeter set-up and the heater window with a program summed.
    const bool windows = args.removeAll("--windows") > 0;
    const QList<QPair<QString, QString*>> valued = {
        {"--chart=", &chart}, {"--mode=", &mode}, {"--rgbmode=", &rgbMode}, {"--flicker=", &flicker}};
    // "--station" pictures the multiple-colorimeter station instead (nine simulated heads).
    // "--gamma" pictures the gamma window's graph views and gamut chart instead.
    if (args.removeAll("--gamma") > 0) {
        PrintingSink sink;
        SetMessageSink(&sink);
        return GammaPictures(out);
    }
    if (args.removeAll("--station") > 0) {
        PrintingSink sink;
        SetMessageSink(&sink);
        return StationPictures(out);
    }
    for (const QString& a : QStringList(args)) {
        for (const auto& [prefix, value] : valued) {
            if (a.startsWith(prefix)) {
                *value = a.mid(prefix.size());
                args.removeAll(a);
            }
        }
    }
    if (args.isEmpty())
        args = {"0.85", "1.0", "2.0"};

    PrintingSink sink;
    SetMessageSink(&sink);
    SimHead head;
    if (!head.start()) {
        QTextStream(stderr) << "simulated head: " << head.errorString() << Qt::endl;
        return 1;
    }
    SaveSetting("Ports", "Comm1", head.devicePath());
    SaveSetting("Settings", "MScommColormtr1PortNo", "1");
    SaveSetting("Settings", "booShowFirstRunInitialize", "False");
    if (!chart.isEmpty())
        SaveSetting("Settings", "GraphMode", chart);
    if (potAdvice)
        SaveSetting("Settings", "PotAdvice", "True");
    if (!rgbMode.isEmpty())
        SaveSetting("Settings", "geRGBmode", rgbMode);
    if (!flicker.isEmpty())
        head.setFlickerWaveform(20000, {{50, 1.9}, {120, 0.3}});

    afrmMain& f = MainForm();
    f.show();
    RunFor(5000);  // the start-up pause and the hook-up
    for (int waited = 0; waited < 20000 && !(gbooStartupPauseOver && gbooMatrixLoaded); waited += 200)
        RunFor(200);   // a loaded machine takes longer
    if (!gbooContinuousMeasure)
        f.btnMeasure->click();
    RunFor(1500);  // a few readings
    if (tempWhite) {
        f.btnTemporaryWhite->click();
        f.BtnLearnWhiteSpec->click();
    }
    if (!mode.isEmpty()) {
        QAbstractButton* const buttons[] = {f.opt_xyY, f.opt_uvY, f.opt_RGB, f.opt_KduvY, f.opt_nm, f.opt_Lab, f.Btn_LHc};
        const int m = mode.toInt();
        if (m >= 0 && m < 7)
            buttons[m]->click();
        RunFor(800);
    }
    if (xyzParse)
        f.mmuDevelopmentListToggle->trigger();
    if (!flicker.isEmpty()) {
        f.btnFlicker->click();
        RunFor(3000);
        if (flicker == "dB")
            f.btn_dB->click();
        else if (flicker == "signal")
            f.btnSignal->click();
        else
            f.btnPercent->click();
        RunFor(2500);
    }
    for (const QString& text : args) {
        bool ok = false;
        const double factor = text.toDouble(&ok);
        if (!ok) {
            QTextStream(stderr) << "not a factor: " << text << Qt::endl;
            continue;
        }
        gsinSizeFactor = factor;
        f.RescaleMainFormToSizeFactor();
        RunFor(800);
        const QString file = out.filePath(QStringLiteral("afrmMain_%1.png").arg(gsinSizeFactor, 0, 'f', 2));
        if (!f.grab().save(file))
            QTextStream(stderr) << "could not write " << file << Qt::endl;
        else
            std::printf("%s\n", qPrintable(file));
    }
    if (windows) {
        frmSetupQColorimeter setup;
        setup.Form_Load();
        setup.show();
        RunFor(300);
        SaveGrab(setup, out.filePath("frmSetupQColorimeter.png"));
        setup.close();
        FormCalHeaterControl heater;
        heater.Form_Load();
        heater.show();
        heater.AddItemToListThermalTestControl("Set deg F: 95.5    (th2 = 94.2)");
        heater.AddItemToListThermalTestControl("Wait: 1.25 hrs");
        heater.btnRunSteppedThermalTest_Click();
        RunFor(300);
        SaveGrab(heater, out.filePath("FormCalHeaterControl.png"));
        heater.close();
    }
    f.close();
    // The PC test patterns at full HD, in both level modes.
    for (bool levels255 : {true, false}) {
        for (long pattern = 0; pattern <= 21; ++pattern) {
            PatGenDrawInput in;
            in.lv.levels255 = levels255;
            if (!levels255) {
                in.lv.Lr = in.lv.Lg = in.lv.Lb = 235;
                in.lv.br = in.lv.bg = in.lv.bb = 16;
            }
            in.bigInitialized = true;
            in.bigSize = QSize(1920, 1080);
            QImage image(in.bigSize, QImage::Format_RGB32);
            image.fill(BlackColour(in.lv));
            DrawPatGenPattern(image, pattern, in);
            const QString file = out.filePath(QStringLiteral("pattern%1_%2.png").arg(pattern, 2, 10, QChar('0')).arg(levels255 ? "0-255" : "16-235"));
            if (image.save(file))
                std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
