// Numbers on a German, a French and an American desktop, switched in one program: what
// the instruments send reads the same everywhere, the program's own files read back
// whichever locale wrote them, typed boxes take "." and the desktop's mark but never a
// group separator, and what the windows show uses the desktop's mark throughout.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "calmake/modPR650Scan.h"
#include "colour/FormLabGamut.h"
#include "colour/modKelvin_calcs.h"
#include "factory/FormCalHeaterControl.h"
#include "factory/frmMonochromatorScan.h"
#include "factory/modMonochromatorScan.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "logging/frmContrastRatio.h"
#include "logging/frmTestQ1.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/DesktopMark.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/SettingsStore.h"
#include "support/NumberTables.h"
#include "support/RefClmtrSupport.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QtTest>
#include <cmath>

namespace {

using namespace refclmtr;

const QStringList kLocales = {"de_DE", "fr_FR", "en_US"};

// The decimal mark the window should use, and the one it must then never show.
QChar Mark() { return QLocale().decimalPoint().at(0); }
QChar OtherMark() { return Mark() == '.' ? QChar(',') : QChar('.'); }

// A figure written with the other mark somewhere in the text ("0.313" on a comma desktop).
bool HasOtherMark(const QString& text)
{
    const QString other = QRegularExpression::escape(QString(OtherMark()));
    // On a point desktop "," may group thousands: only ",ddd" runs of other than three digits count.
    const QString pattern = Mark() == '.' ? "\\d,(\\d{1,2}|\\d{4,})(?!\\d)" : "(^|[^\\d])\\d*" + other + "\\d";
    return QRegularExpression(pattern).match(text).hasMatch();
}

// A text a window shows beside the text the test works out for it.
struct ShownText {
    QString shown, expected;
};

// The desktop's mark between the whole part and the decimals, as the test writes a number out.
QString Figure(const QString& whole, const QString& decimals) { return whole + Mark() + decimals; }

} // namespace

class TestLocale : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    MemorySettings& store() { return head->settings(); }

    void addLocaleRows()
    {
        QTest::addColumn<QString>("locale");
        for (const QString& l : kLocales)
            QTest::newRow(qPrintable(l)) << l;
    }

    // The percent scale of a flicker graph whose top is 2.5%: lines at 2, 1.5, 1, 0.5 and 0%.
    QList<ShownText> FlickerGridTexts()
    {
        PictureImage graph(384, 296);
        gsinSizeFactor = 1.0;
        SetFlickerGraphGeometry(384 * PictureImage::kUnitsPerPixel, 296 * PictureImage::kUnitsPerPixel,
                                FlickerScaleLabelWidth(QFont()));
        geFFT_DisplayMode = 0;
        gbooFFTcalModeRunning = false;
        gvarFFT_NoPeakList = false;
        gintFFT_GraphSpanUnits = 100;
        gdouFFT_PercentFullScale = 2.5;
        const FlickerGraphTexts drawn = DrawFFT_or_Signal_GraphGrid(graph);
        gdouFFT_PercentFullScale = 100;
        const QStringList expected{" 2%", " " + Figure("1", "5") + "%", " 1%", " " + Figure("0", "5") + "%", " 0%"};
        QList<ShownText> out;
        for (int i = 0; i < expected.size(); ++i)
            out << ShownText{drawn.value(i).text, expected[i]};
        return out;
    }

    // The log-log page of the window's own test data: the axis' lowest value 0.2; every text
    // of the page in the desktop's mark.
    QList<ShownText> GammaGraphPageTexts(QStringList& others)
    {
        InitColorimetryTables();
        ReadyForColourReadings();
        geGammaTestMode = 0;
        frmMeasGamma w;
        w.Form_Load();
        w.show();
        w.btnTestGamma_Click();
        w.ShowLogYandGammaGraphs();
        const QString lowest = Figure("0", "2");
        QString found;
        for (const GammaDrawnText& t : w.drawnTexts) {
            others << t.text;
            if (t.text == lowest)
                found = t.text;
        }
        w.close();
        return {{found, lowest}};
    }

    // The set-up boxes show the gamma spec and its limits as they are then typed.
    QList<ShownText> GammaSetupTexts()
    {
        geGammaTestMode = 0;
        frmMeasGamma w;
        w.Form_Load();
        gdouGammaSpec = 2.25;
        gdouGammaMinSpec = 1.5;
        gdouGammaMaxSpec = 3.75;
        w.ShowGammaSetupFrame();
        // What the boxes show is what the window then reads.
        gdouGammaSpec = gdouGammaMinSpec = gdouGammaMaxSpec = 0;
        w.textGammaSpec_Change();
        w.txtGammaOK_min_Change();
        w.txtGammaOK_max_Change();
        QList<ShownText> out{{w.textGammaSpec->text(), Figure("2", "25")},
                             {w.txtGammaOK_min->text(), Figure("1", "5")},
                             {w.txtGammaOK_max->text(), Figure("3", "75")}};
        w.close();
        return out;
    }

    // Messages that name the limits a typed value must keep to.
    QList<ShownText> LimitMessageTexts(ScriptedMessageSink& sink)
    {
        const QString m = Mark();
        CheckWhiteSpecEntry_xyY(0.01, 0.3, 100, "Custom");
        geGammaTestMode = 0;
        frmMeasGamma w;
        w.Form_Load();
        w.txtGammaOK_min->setText("0");
        w.close();
        const QStringList said = sink.texts();
        return {{said.value(0), "Custom x,y must be between " + m + "02 and " + m + "99.\rCustom Y must be between " + m
                                    + "02 and 9999 cd/m2"},
                {said.value(1), "Min value should be '" + Figure("0", "5") + " < value < 5'"}};
    }

    // The factory matrix from the head (2, 0.5, 1.25 on the diagonal) and its inverse, a scan
    // row's filter values, and the wavelength box, which the window fills and reads back.
    QList<ShownText> MonochromatorTexts(ScriptedMessageSink& sink)
    {
        store().values["Settings/gMonochromatorCommPortNo"] = "0";
        store().values["Settings/gOPMCommPortNo"] = "0";
        frmMonochromatorScan w;
        w.Form_Load();
        const std::array<double, 9> matrix{2, 0, 0, 0, 0.5, 0, 0, 0, 1.25};
        QByteArray record;
        for (double v : matrix)
            record += ConvertReal2_qfloatString(v);
        gstrAccumCommMsg[0] = "Q0" + record.leftJustified(128, '\0') + "<0>";
        w.GotMonochromatorUUTColorMatrix_LoadToGlobals();
        QList<ShownText> out{{w.TextAMatrixFromHead[1]->text(), Figure("2", "000000")},
                             {w.TextAMatrixFromHead[5]->text(), Figure("0", "500000")},
                             {w.TextAMatrixFromHead[9]->text(), Figure("1", "250000")},
                             {w.TextInvertedFactoryMatrix[1]->text(), Figure("0", "500000")},
                             {w.TextInvertedFactoryMatrix[5]->text(), Figure("2", "000000")},
                             {w.TextInvertedFactoryMatrix[9]->text(), Figure("0", "800000")}};
        w.lngScanPoint = 1;
        w.douFilterX[500] = 0.25;
        gdouQ_Y[500] = 12.125;
        w.PrintGlobalOlvanXYZvaluesToFlexGrid(500);
        out << ShownText{w.MSFlexGrid->TextMatrix(1, 5), Figure("0", "25000")}
            << ShownText{w.MSFlexGrid->TextMatrix(1, 17), Figure("12", "12500")};
        gdouQ_Y[500] = 0;
        // The box shows the wavelength asked for; Set reads it back and moves there (no port
        // here: the window says so, and not that the box holds no number).
        double nm = 402.5;
        w.SetMonochromatorTo_nm(nm);
        out << ShownText{w.Text_nm->text(), Figure("402", "5")};
        sink.clear();
        w.btnSetToThis_nm->click();
        out << ShownText{sink.texts().join('|'), "Monochromator Port Not Open, cannot send Msg."};
        w.Form_Unload();
        return out;
    }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase()
    {
        CloseMaker();
        delete head;
    }
    void init() { head->reset(); }
    void cleanup()
    {
        CloseMaker();
        ResetLinkState();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // ---- typed boxes

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        for (const QString& l : {"de_DE", "fr_FR"}) {
            QTest::addRow("%s point", qPrintable(l)) << l << "0.3127" << 0.3127;
            QTest::addRow("%s comma", qPrintable(l)) << l << "0,3127" << 0.3127;
            // Where "." groups digits (de_DE) a point with three digits after it is that mark.
            QTest::addRow("%s three decimals", qPrintable(l)) << l << "95.046" << (l == "de_DE" ? 0.0 : 95.046);
            QTest::addRow("%s unit after", qPrintable(l)) << l << "Y=12,5 cd/m2" << 12.5;
            QTest::addRow("%s exponent", qPrintable(l)) << l << "1,234E+02" << 123.4;
            QTest::addRow("%s grouped", qPrintable(l)) << l << "1.234,5" << 0.0;
        }
        // A group separator is refused, whichever blank the desktop groups with.
        QTest::newRow("fr_FR no-break space group") << "fr_FR" << QString("1\u202F234,5") << 0.0;
        QTest::newRow("fr_FR blank group") << "fr_FR" << QString("1 234,5") << 0.0;
        for (const QString& l : kLocales)
            QTest::addRow("%s exponent with a point", qPrintable(l)) << l << "1.234E-03" << (l == "de_DE" ? 0.0 : 0.001234);
        QTest::newRow("en_US point") << "en_US" << "0.3127" << 0.3127;
        QTest::newRow("en_US three decimals") << "en_US" << "95.046" << 95.046;
        QTest::newRow("en_US grouped") << "en_US" << "1,234.5" << 0.0;
        QTest::newRow("en_US comma group only") << "en_US" << "1,234" << 0.0;
        QTest::newRow("en_US percent") << "en_US" << "20%" << 20.0;
    }
    void typedNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(Safe_CDbl(text), value);
    }

    // What the user types into a box with a limit or a spec: the number read, or a word and
    // the box's last good value kept; never a refused text taken as 0 in silence.
    void typedBoxesSayWhatTheyRefuse_data()
    {
        AddTypedTextRows("value", std::nan(""));   // NaN: refused
    }
    void typedBoxesSayWhatTheyRefuse()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        const bool read = !std::isnan(value);

        // The contrast ratio limit: 1 to 1,000,000, 200 until changed.
        {
            ScriptedMessageSink sink;
            frmContrastRatio w;
            w.Form_Load();
            w.douContrastRatioOK_limit = 200;
            w.mnuSetupContrastRatioTest->trigger();
            w.txtContrastRatioOK->setText(typed);
            w.btnContrastRatioSetupClose->click();
            const double limit = read ? std::clamp(value, 1.0, 1000000.0) : 200.0;
            QCOMPARE(w.douContrastRatioOK_limit, limit);
            QVERIFY(!HasOtherMark(w.txtContrastRatioOKreadOnly->text()));
            QCOMPARE(sink.texts(), read ? QStringList{} : QStringList{"Invalid Contrast Ratio Test Value"});
            if (!read)
                QCOMPARE(w.txtContrastRatioOK->text(), QStringLiteral("200"));
            w.close();
        }
        // The heater program's temperature and wait: a line with "." or a word and no line.
        {
            ScriptedMessageSink sink;
            FormCalHeaterControl w;
            w.Form_Load();
            const int lines = w.ListThermalTestControl->count();
            w.TextDegF_toSet->setText(typed);
            w.btnSetDegF->click();
            w.TextHoursToWait->setText(typed);
            w.btnWaitHours->click();
            if (read) {
                QCOMPARE(w.ListThermalTestControl->count(), lines + 2);
                const QString th2 = QString::number((value - 77) / -0.62 + 124, 'f', 1);
                QCOMPARE(w.ListThermalTestControl->item(lines)->text(),
                         "Set deg F: " + QString::number(value, 'g', 15) + "    (th2 = " + th2 + ")");
                QCOMPARE(w.ListThermalTestControl->item(lines + 1)->text(), "Wait: " + QString::number(value, 'g', 15) + " hrs");
                QCOMPARE(sink.count(), 0);
            } else {
                QCOMPARE(w.ListThermalTestControl->count(), lines);
                QCOMPARE(sink.texts(), (QStringList{RefusedTypedText(typed, "deg F"), RefusedTypedText(typed, "the hours to wait")}));
            }
        }
    }

    // The maker's typed reference white Y and the gamut page's a*, typed in each desktop's way.
    void typedReferenceAndGamutBoxes_data() { AddTypedTextRows("value", std::nan("")); }
    void typedReferenceAndGamutBoxes()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        const bool read = !std::isnan(value);
        QLocale ungrouped;
        ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
        // Manual entry: the other boxes hold D65 and the three primaries as the desktop writes them.
        {
            ScriptedMessageSink sink;
            OpenMaker(store(), 0, 0);
            FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
            const std::pair<const char*, std::array<double, 3>> targets[] = {
                {"White", {0.3127, 0.329, 100}}, {"Red", {0.64, 0.33, 21}}, {"Green", {0.3, 0.6, 71}}, {"Blue", {0.15, 0.06, 7}}};
            for (const auto& [colour, xyY] : targets) {
                maker.findChild<QLineEdit*>(QString("txtRef") + colour + "_x")->setText(ungrouped.toString(xyY[0]));
                maker.findChild<QLineEdit*>(QString("txtRef") + colour + "_y")->setText(ungrouped.toString(xyY[1]));
                maker.findChild<QLineEdit*>(QString("txtRef") + colour + "_L")->setText(ungrouped.toString(xyY[2]));
            }
            maker.findChild<QLineEdit*>("txtRefWhite_L")->setText(typed);
            gRef.fill(-1);
            const bool taken = maker.Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ(true);
            if (!read) {
                QVERIFY(!taken);
                QCOMPARE(sink.texts(), QStringList{RefusedTypedText(typed, "White Reference Y")});
                QCOMPARE(gRef[11], -1.0);
            } else if (value < 0.01) {
                QVERIFY(!taken);
                QCOMPARE(sink.texts(), QStringList{"White Reference Y Intensity too small"});
            } else {
                QVERIFY(taken);
                QCOMPARE(sink.texts(), QStringList{});
                QCOMPARE(gRef[11], value);
                QVERIFY(std::fabs(gRef[10] - 0.3127 * value / 0.329) < 1e-12);
            }
            CloseMaker();
        }
        // The gamut page: cyan at 0, 0, yellow at 0, 10, magenta's a* typed; the area is 5 |a*|.
        {
            ScriptedMessageSink sink;
            FormLabGamut w;
            for (QLineEdit* box : {w.TextCyan_a, w.TextCyan_b, w.TextMagenta_b, w.TextYellow_a})
                box->setText("0");
            w.TextYellow_b->setText("10");
            w.TextMagenta_a->setText(typed);
            w.Text_ab_Area->setText("before");
            w.CalculateAndDrawLabGamutArea();
            if (read) {
                QCOMPARE(sink.texts(), QStringList{});
                QCOMPARE(w.Text_ab_Area->text(), "a*b* GamutArea = " + QString::number(std::trunc(5 * value)));
            } else {
                QCOMPARE(sink.texts(), QStringList{RefusedTypedText(typed, "magenta a*")});
                QCOMPARE(w.Text_ab_Area->text(), QStringLiteral("before"));
            }
        }
    }

    // A box shows a value and reads it back unchanged, even above a thousand.
    void shownBoxesReadBack_data() { addLocaleRows(); }
    void shownBoxesReadBack()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        for (double v : {0.3127, 1234.57, -6504.0, 100000.25}) {
            const QString shown = RegionalUngrouped(v, 2);
            QVERIFY2(!shown.contains(OtherMark()), qPrintable(shown));
            QCOMPARE(Safe_CDbl(shown), std::round(v * 100) / 100);
        }
    }

    // ---- instrument replies

    void deviceNumbers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        for (const QString& l : kLocales) {
            QTest::addRow("%s three decimals", qPrintable(l)) << l << "95.046" << 95.046;
            QTest::addRow("%s exponent", qPrintable(l)) << l << " 1.234E+02" << 123.4;
            QTest::addRow("%s no leading zero", qPrintable(l)) << l << ".3127" << 0.3127;
            QTest::addRow("%s a comma is no mark", qPrintable(l)) << l << "12,5" << 0.0;
            QTest::addRow("%s junk", qPrintable(l)) << l << "abcde" << 0.0;
        }
    }
    void deviceNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(DeviceCDbl(text), value);
    }

    void cs2000Reading_data() { addLocaleRows(); }
    void cs2000Reading()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        OpenMaker(store(), 4, 0);
        gbooRefClmtrHookupComplete = true;
        geCalTargetColor = 1;
        gstrRefClmtrReply = "OK00,95.046,100.00,108.91\r";
        geRefClmtrNextStep = 21;
        GotRefClmtrCommMsgNowRunNext();
        QCOMPARE(sink.texts(), QStringList{});
        QCOMPARE(gRef[10], 95.046);
        QCOMPARE(gRef[11], 100.0);
        QCOMPARE(gRef[12], 108.91);
        // x = 95.046 / 303.956
        QCOMPARE(Safe_CDbl(FormCalFileMakeGeneralInstance().findChild<QLineEdit*>("txtRefWhite_x")->text()), 0.3127);
    }

    // The maker's reference white read at a thousand and more: stored as the instrument sent
    // it, shown without grouping, and the store's check of the shown white against the
    // measured one passes on every desktop.
    void makerReferenceWhiteOfAThousandAndMore_data() { AddLocaleAndValueRows("Y"); }
    void makerReferenceWhiteOfAThousandAndMore()
    {
        QFETCH(QString, locale);
        QFETCH(double, Y);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        OpenMaker(store(), 4, 0);
        gbooRefClmtrHookupComplete = true;
        geCalTargetColor = 1;
        gstrRefClmtrReply = "OK00," + QByteArray::number(0.95 * Y, 'f', 4) + "," + QByteArray::number(Y, 'f', 2) + ","
                            + QByteArray::number(1.08 * Y, 'f', 4) + "\r";
        geRefClmtrNextStep = 21;
        GotRefClmtrCommMsgNowRunNext();
        QCOMPARE(sink.texts(), QStringList{});
        QCOMPARE(gRef[11], Y);
        FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
        const QString shown = maker.findChild<QLineEdit*>("txtRefWhite_L")->text();
        QVERIFY2(!shown.contains(QLocale().groupSeparator()) && !HasOtherMark(shown), qPrintable(shown));
        gMeasured.fill(50);
        QVERIFY(maker.Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals());
        QCOMPARE(sink.texts(), QStringList{});
    }

    void pr650Reading_data() { addLocaleRows(); }
    void pr650Reading()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        OpenMaker(store(), 2, 0);
        gbooRefClmtrHookupComplete = true;
        geCalTargetColor = 1;
        gstrRefClmtrReply = "00,0,1.234E+02,.3127,.3290\r\n";
        geRefClmtrNextStep = 3;
        GotRefClmtrCommMsgNowRunNext();
        QCOMPARE(sink.texts(), QStringList{});
        QCOMPARE(gRef[11], 123.4);
        QVERIFY(std::fabs(gRef[10] - 0.3127 / 0.3290 * 123.4) < 1e-9);
        QCOMPARE(Safe_CDbl(FormCalFileMakeGeneralInstance().findChild<QLineEdit*>("txtRefWhite_x")->text()), 0.3127);
    }

    void pr650ScanReply_data() { addLocaleRows(); }
    void pr650ScanReply()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // 101 records of "  nnn,d.dddE-0e\r\n", the values 1.234E-03 and 4.567E-02 in turn.
        QByteArray reply = "00,0,1.000E-030\r\n";
        for (int i = 0; i < 101; ++i)
            reply += QByteArray::number(380 + 4 * i).rightJustified(5, ' ') + (i % 2 ? ",4.567E-02\r\n" : ",1.234E-03\r\n");
        PR650ScanPoints points{};
        QCOMPARE(ParsePR650ScanReply(reply, points), QString());
        QCOMPARE(points[1], 123.4f);
        QCOMPARE(points[2], 4567.0f);
        QCOMPARE(points[101], 123.4f);
    }

    void ca100Record_data() { addLocaleRows(); }
    void ca100Record()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const MinoltaReading r = frmTestQ1::MinoltaRecordValues("P1 312 329 12.5P\r\n");
        QCOMPARE(r.x, 0.312);
        QCOMPARE(r.y, 0.329);
        QCOMPARE(r.L, 12.5);
    }

    // A thermal program line holds its temperature with "."; the run's th2 range comes from it.
    void thermalProgramLine_data() { addLocaleRows(); }
    void thermalProgramLine()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        FormCalHeaterControl w;
        w.Form_Load();
        w.ListThermalTestControl->addItem("Set deg F: 95.125    (th2 = 0)");
        w.btnRunSteppedThermalTest_Click();
        // th2 = (95.125 - 77) / -0.62 + 124 = 94.766..., shown in the desktop's mark.
        QCOMPARE(w.Text_th2_max->text(), "94" + QString(Mark()) + "8");
        QVERIFY(!HasOtherMark(w.TextTotalTestSec->text()));
    }

    // ---- the program's own files

    void ownFilesReadBackAcrossLocales_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("reader");
        for (const QString& w : kLocales)
            for (const QString& r : kLocales)
                if (w != r)
                    QTest::addRow("%s to %s", qPrintable(w), qPrintable(r)) << w << r;
    }
    void ownFilesReadBackAcrossLocales()
    {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        const double values[] = {0.3127, 95.046, 1234.5678, -0.004, 6504};
        QLocale::setDefault(QLocale(writer));
        QStringList settings;
        for (double v : values)
            settings << DoubleText(v);
        QLocale::setDefault(QLocale(reader));
        for (int i = 0; i < 5; ++i) {
            double read = 0;
            QVERIFY(SettingTextToDouble(settings[i], &read));
            QCOMPARE(read, values[i]);
            // A line of a file the program wrote, with text around the number.
            QCOMPARE(FileCDbl("Set deg F: " + settings[i] + "    (th2 = 1)"), values[i]);
        }
    }

    // ---- what the windows show

    // Measured rows show the desktop's mark; typed a*, b* with three decimals are no thousands
    // (where "." groups digits, de_DE, such a text is refused as grouped).
    void labGamutArea_data() { addLocaleRows(); }
    void labGamutArea()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        gbooStartupStringReceived = true;
        gbooMatrixLoaded = true;
        gbooContinuousMeasure = true;
        geViewMode = 5;
        geCurrentCIExy_uv_ab_graph_mode = 2;
        FormLabGamut w;
        w.Form_Load();
        gdouL_star = 50.25;
        gdou_a_star = -12.5;
        gdou_b_star = 0.75;
        w.btnMeasCyan->click();
        QCOMPARE(w.TextCyan_a->text(), QString("-12") + Mark() + "50");
        // Cyan (0, 0), magenta (10, 0), yellow (0, 246.980): half of 10 x 246.98 is 1234.9.
        w.TextCyan_a->setText("0");
        w.TextCyan_b->setText("0");
        w.TextMagenta_a->setText("10");
        w.TextMagenta_b->setText("0");
        w.TextYellow_a->setText("0");
        w.TextYellow_b->setText("246.980");
        {
            ScriptedMessageSink sink;
            w.btnCalculateAndDrawLabArea->click();
            if (locale == "de_DE") {
                QCOMPARE(sink.texts(), QStringList{RefusedTypedText("246.980", "yellow b*")});
                QVERIFY(w.Text_ab_Area->text().isEmpty());
            } else {
                QCOMPARE(sink.count(), 0);
                QCOMPARE(w.Text_ab_Area->text(), QString("a*b* GamutArea = 1234"));
            }
        }
        w.TextYellow_b->setText(QString("246") + Mark() + "980");
        w.btnCalculateAndDrawLabArea->click();
        QCOMPARE(w.Text_ab_Area->text(), QString("a*b* GamutArea = 1234"));
        w.close();
    }

    // Numbers the windows print, draw or put in their boxes: the desktop's mark, and only that
    // one. The boxes the window fills itself and the user may edit are read back as shown.
    void windowTextsInTheDesktopMark_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("window");
        for (const QString& l : kLocales)
            for (const char* window : {"flicker grid", "gamma graph page", "gamma set-up", "monochromator", "limit messages"})
                QTest::addRow("%s %s", qPrintable(l), window) << l << QString(window);
    }
    void windowTextsInTheDesktopMark()
    {
        QFETCH(QString, locale);
        QFETCH(QString, window);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        QList<ShownText> texts;
        QStringList others;   // texts that carry numbers with marks the test does not work out
        if (window == "flicker grid")
            texts = FlickerGridTexts();
        else if (window == "gamma graph page")
            texts = GammaGraphPageTexts(others);
        else if (window == "gamma set-up")
            texts = GammaSetupTexts();
        else if (window == "monochromator")
            texts = MonochromatorTexts(sink);
        else
            texts = LimitMessageTexts(sink);
        QVERIFY(!texts.isEmpty());
        for (const ShownText& t : texts) {
            QCOMPARE(t.shown, t.expected);
            QVERIFY2(!HasOtherMark(t.shown), qPrintable(t.shown));
        }
        for (const QString& t : others)
            QVERIFY2(!HasOtherMark(t), qPrintable(t));
        if (window == "gamma set-up") {
            // Read back as shown, the values come back without a word.
            QCOMPARE(gdouGammaSpec, 2.25);
            QCOMPARE(gdouGammaMinSpec, 1.5);
            QCOMPARE(gdouGammaMaxSpec, 3.75);
            QCOMPARE(sink.texts(), QStringList{});
        }
    }

    // One gamma log line and the summary: the desktop's mark only.
    void gammaLogLineAndSummary_data() { addLocaleRows(); }
    void gammaLogLineAndSummary()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        InitColorimetryTables();   // the colour temperature's tables, as the main window's loading does
        ReadyForColourReadings();
        geGammaTestMode = 0;
        frmMeasGamma w;
        w.Form_Load();
        gbooShowRGBpercentInGammaList = true;
        gbooPrintTc_duvInGammaData = true;
        geGammaDataxy_uv_mode = 0;
        gGammaVidCnt[1] = 191;
        g_x_or_u_GammaVal[0][1] = 0.3127;
        g_y_or_v_GammaVal[0][1] = 0.3290;
        gYGammaVal[0][1] = 1234.567;
        gRpctGammaVal[0][1] = 99.5;
        gGpctGammaVal[0][1] = 5.25;
        gBpctGammaVal[0][1] = 0.5;
        const QString line = w.StringTogetherPrintData(0, 1);
        const QString m = Mark();
        QVERIFY2(line.contains(m + "313 " + m + "329"), qPrintable(line));
        QVERIFY2(line.contains("1234" + m + "57"), qPrintable(line));
        QVERIFY2(line.contains("99" + m + "5%"), qPrintable(line));
        // D65's 6504 K to the nearest 10 K: a temperature has no group separator.
        QVERIFY2(line.contains("  6500    "), qPrintable(line));
        QVERIFY2(!HasOtherMark(line), qPrintable(line));

        // A 2.2 display over eight steps: the fitted gamma in the summary.
        glngGammaStepsInData = 8;
        glngGammaThresholdVidCnt = 0;
        for (int s = 0; s <= 8; ++s) {
            gGammaVidCnt[s] = 255 - 32 * s;
            for (int c = 0; c < 4; ++c)
                gYGammaVal[c][s] = c == 0 ? 100 * std::pow(std::max(0.0, gGammaVidCnt[s]) / 255, 2.2) : 0;
        }
        w.geGammaRunAndGraph4ColorsOrWhiteAndRGBpct = 0;
        w.lstGammaData->clear();
        w.FinishGammaTestPass();
        QStringList lines;
        for (int i = 0; i < w.lstGammaData->count(); ++i)
            lines << w.lstGammaData->item(i)->text();
        const QString summary = lines.filter("Y Gamma of White Field").value(0);
        QVERIFY2(summary.contains("2" + m + "2"), qPrintable(lines.join('\n')));
        for (const QString& l : lines)
            QVERIFY2(!HasOtherMark(l), qPrintable(l));
        w.close();
    }
};

QTEST_MAIN(TestLocale)
#include "tst_locale.moc"
