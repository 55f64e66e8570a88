// Typed numbers in the boxes of the calculator, the calibration windows, the pattern
// generator set-up and control, the gamma and intensity set-ups, the stability, flicker and
// measuring-point windows, on the American, German and French desktops: a number is read, a
// grouped number or a word is said by the box's name and the box shows its last good value
// again, never read as the digits before the mark or as 0.
#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "flicker/frmSetupFlickermeter.h"
#include "flicker/modFFT_run.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "logging/frmz_LongStability.h"
#include "patterns/FormPatGenControl.h"
#include "qc/frmMultiPointMeasure.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "colour/modKelvin_calcs.h"
#include "link/TypedBox.h"
#include "link/modCalibCalculations.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"
#include "support/WindowsEnvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

namespace {
// A text put in the box as a user types it (the box marks it as edited).
void TypeInto(QLineEdit* box, const QString& text)
{
    // Selecting all first makes insert replace the box's whole text instead of adding to it;
    // setModified(true) then marks it edited as a keystroke would.
    box->selectAll();
    box->insert(text);
    box->setModified(true);
}

// The number a box shows, read as the desktop writes it (no group mark).
double Shown(const QString& text)
{
    // Reads with the default locale but refuses its group mark, so under en_US "1,234.5" gives
    // NaN, not 1234.5; padding such as " 35" is trimmed first.
    QLocale l;
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = l.toDouble(text.trimmed(), &ok);
    return ok ? v : std::nan("");
}
} // namespace

class TestTypedBoxes : public QObject {
    Q_OBJECT
    std::unique_ptr<MemorySettings> settings;
    // Made afresh in init and dropped in cleanup, so texts() holds only what the current row made
    // the windows say.
    std::unique_ptr<ScriptedMessageSink> sink;

    // What one box does with a typed text: the text is typed and read the way the window reads
    // it; `taken` is the value the window took, NaN when it took none.
    struct Outcome {
        QString boxText;   // the box's text afterwards
        // Left NaN by every helper that builds an Outcome from the text alone, so those boxes are
        // judged by their text only.
        double taken = std::nan("");
    };

    // A calculator row: its good text, the typed text in one box, its button.
    Outcome CalculatorRow(QLineEdit* frmKelvinCalculator::*box, void (frmKelvinCalculator::*button)(),
                          const QString& good, const QString& typed)
    {
        // A fresh calculator for each row: the good text is set plainly, the typed text put over
        // it, and the row's button pressed; only the box's text is kept.
        frmKelvinCalculator w;
        w.Form_Load();
        (w.*box)->setText(good);
        TypeInto(w.*box, typed);
        (w.*button)();
        const Outcome out{(w.*box)->text()};
        w.Form_Unload();
        return out;
    }

    Outcome Black(const QString& typed)
    {
        FormCalFileMakeGeneral& f = FormCalFileMakeGeneralInstance();
        gAA = CalMatrix{0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        gdouRawMeasBlackX = 0.5;   // the last good black X
        f.TextBlackY->clear();
        f.TextBlackZ->clear();
        TypeInto(f.TextBlackX, typed);
        // The black X counts as taken only when the conversion reports it read; otherwise taken is
        // NaN, whatever the global holds.
        const bool read = MakeRawMeasBlackXYZintoTrueBlackXYZ();
        return {f.TextBlackX->text(), read ? gdouRawMeasBlackX : std::nan("")};
    }

    Outcome TypicalMatrix(const QString& typed)
    {
        frmCalFileMakeFactory w;
        w.Form_Load();
        TypeInto(w.textClmrMatrixTypical[1], typed);
        w.CompareWithTypicalMatrix();   // the head's matrix is all 0 here: the error is minus the typical value
        // Negating the error box 101 gives the typical value the window took: a typed 130 shows
        // -130 there, so taken is 130.
        const double typical = -Shown(w.textClmrMatrixTypical[101]->text());
        const Outcome out{w.textClmrMatrixTypical[1]->text(), typical};
        w.close();
        return out;
    }

    Outcome EnergyMasterTiming(const QString& typed)
    {
        // The timing is preset to 35 and counts as taken only if the click changed it, so a typed
        // 35 reads as nothing taken.
        gintRecentEnergyMaster524_525_527_TimingNumber = 35;
        geVideoSource = 18;
        std::unique_ptr<frmVidPatGenCommSetup> w{new frmVidPatGenCommSetup};
        w->Form_Load();
        geVideoSource = 0;   // the hook-up that follows a good number opens no port here
        TypeInto(w->TextEnergyMaster524TimingNumber, typed);
        w->btnConnectEnergyMaster->click();
        const int timing = gintRecentEnergyMaster524_525_527_TimingNumber;
        const Outcome out{w->TextEnergyMaster524TimingNumber->text(), timing == 35 ? std::nan("") : double(timing)};
        w->close();
        return out;
    }

    Outcome AstroProgram(const QString& typed)
    {
        geVideoSource = 6;   // programs 0 to 999
        giAstroProgramNumber = 77;
        // Raised only around the check and lowered after it, so no later row starts with it set.
        gbooFrmVidPatGenCommSetupIsOpen = true;
        VPGTraffic().textAstroProgNumberChoice = typed;
        const bool read = IsAstroProgramNumberValid();
        gbooFrmVidPatGenCommSetupIsOpen = false;
        // Taken is the program number only when the check reports it valid; the box's taken
        // function floors the typed value, so a typed 12.7 is expected as 12.
        return {VPGTraffic().textAstroProgNumberChoice, read ? double(giAstroProgramNumber) : std::nan("")};
    }

    // ---- the gamma window's set-up panels ----
    std::unique_ptr<frmMeasGamma> gamma;
    frmMeasGamma& Gamma()
    {
        // One gamma window serves every gamma row and the keystroke test; initTestCase makes it
        // first under a throwaway sink, and cleanupTestCase destroys it.
        if (!gamma) {
            gamma = std::make_unique<frmMeasGamma>();
            gamma->Form_Load();
        }
        return *gamma;
    }
    // An intensity set-up box typed into and the panel closed; `value` is the setting it holds.
    Outcome IntensityBox(QComboBox* frmMeasGamma::*box, void (frmMeasGamma::*validate)(), int& value, int good,
                         const QString& typed)
    {
        frmMeasGamma& g = Gamma();
        // The setting is reset to good before each row, so the check starts from the same value on
        // the shared window.
        value = good;
        (g.*box)->setEditText(typed);
        (g.*validate)();
        // Taken is NaN while the setting still holds good, so a typed value equal to good reads as
        // none taken; the box is then put back to good for the next row.
        const Outcome out{(g.*box)->currentText(), value == good ? std::nan("") : double(value)};
        (g.*box)->setEditText(QString::number(good));
        return out;
    }
    Outcome StepTime(const QString& typed)
    {
        frmMeasGamma& g = Gamma();
        gintTimeBetweenIntensityTestSteps = 8;
        g.comboTimeBetweenIntensityTestSteps->setEditText(typed);
        g.ValidateIntensityTimeEntry();
        // Only the text is judged; the step time setting is reset to 8 but not looked at.
        return {g.comboTimeBetweenIntensityTestSteps->currentText()};
    }
    // A gamma set-up box typed into: it is read as it changes.
    Outcome GammaBox(QLineEdit* frmMeasGamma::*box, double& value, double good, const QString& typed)
    {
        frmMeasGamma& g = Gamma();
        value = good;
        (g.*box)->setText(EditableText(good));
        TypeInto(g.*box, typed);
        // Taken is read straight after typing, as this box reads its text as it changes; the box
        // is then reset to the good value's editable text.
        const Outcome out{(g.*box)->text(), value};
        (g.*box)->setText(EditableText(good));
        return out;
    }
    Outcome VideoThreshold(const QString& typed)
    {
        frmMeasGamma& g = Gamma();
        g.textGammaThresholdVidCntSetup->setText("20");
        TypeInto(g.textGammaThresholdVidCntSetup, typed);
        // The threshold global is not reset here, so after a refusal it must still hold the 20 the
        // box was set to, the Box's kept value.
        const Outcome out{g.textGammaThresholdVidCntSetup->text(), double(glngGammaThresholdVidCnt)};
        g.textGammaThresholdVidCntSetup->setText("20");
        return out;
    }

    Outcome SamplesPerSecond(const QString& typed)
    {
        frmz_LongStability::Show();
        frmz_LongStability& s = *frmz_LongStability::Instance();
        s.intSamplesPerSecond = 4;
        // The box is set to 4 before the typed text, so a refusal can be seen putting it back to
        // 4.
        s.comboSamplesPerSecond->setEditText("4");
        s.comboSamplesPerSecond->setEditText(typed);
        s.comboSamplesPerSecond_Click();
        return {s.comboSamplesPerSecond->currentText()};
    }

    Outcome MeasuringPoints(const QString& typed)
    {
        frmMultiPointMeasure w;
        w.Form_Load();
        sink->clear();   // what loading says (no serial number yet) is not the box's
        gintMultiPoints = 5;
        // The good text is " 5" with its leading blank, and the handler is handed the typed text
        // itself.
        w.ComboMultiPointNumber->setCurrentText(" 5");
        w.ComboMultiPointNumber->setEditText(typed);
        w.ComboMultiPointNumber_Click(typed);
        const Outcome out{w.ComboMultiPointNumber->currentText()};
        w.close();
        return out;
    }

    Outcome StoreFileNumber(const QString& typed)
    {
        frmCalFileSaveAs w;
        // The file number starts at 12 and OK is pressed with the typed number over it; only the
        // box's text is judged.
        w.txtStoreFileNo->setText("12");
        w.txtStoreFileName->clear();   // a number that reads stops at the name
        TypeInto(w.txtStoreFileNo, typed);
        w.btnStoreOK_Click();
        return {w.txtStoreFileNo->text()};
    }

    Outcome CustomBand(const QString& typed)
    {
        frmSetupFlickermeter w;
        gintBeginningFFT_CustomDiscount = 5;
        gintEndingFFT_CustomDiscount = 100;
        w.TextBeginningCustomFFT_Discount->setText("5");
        w.TextEndingCustomFFT_Discount->setText("100");
        TypeInto(w.TextBeginningCustomFFT_Discount, typed);
        // Both ends of the band are set to 5 and 100 in the globals and the boxes; the beginning
        // counts as taken only if it moved from 5.
        w.ApplyCustomDiscountBand();
        return {w.TextBeginningCustomFFT_Discount->text(), gintBeginningFFT_CustomDiscount == 5 ? std::nan("")
                                                                                             : double(gintBeginningFFT_CustomDiscount)};
    }

    Outcome SmallBoxSize(const QString& typed)
    {
        FormPatGenControl::Show();
        FormPatGenControl& c = *FormPatGenControl::Instance();
        c.TextSmBoxSize->setText("40 %");
        // The size before typing is kept, and taken is the new size times 100, so a typed 25 must
        // have stored 0.25.
        const double before = gdouSmBoxSize;
        TypeInto(c.TextSmBoxSize, typed);
        const Outcome out{c.TextSmBoxSize->text(), gdouSmBoxSize == before ? std::nan("") : gdouSmBoxSize * 100};
        c.close();
        return out;
    }

    Outcome ConverterByte(const QString& typed)
    {
        frmCalFileRecall& w = frmCalFileRecallInstance();
        sink->clear();   // what making the window says (no port chosen) is not the box's
        // "kept" marks the result box: taken is 0 when the conversion wrote over it and NaN when
        // it did not; byte 1 has no taken function, so only the text is judged.
        w.TextConvertedQfloat->setText("kept");
        w.textByte1->setText("64");
        w.TextByte2->setText("0");
        w.TextByte3->setText("1");
        TypeInto(w.textByte1, typed);
        w.btnConvert_Click();
        return {w.textByte1->text(), w.TextConvertedQfloat->text() == "kept" ? std::nan("") : 0.0};
    }

private slots:
    void initTestCase()
    {
        settings = UseWindowsEnvironment();
        // A sink held only through this block swallows what making the gamma window says, so no
        // row counts it.
        ScriptedMessageSink loading;
        Gamma();
    }
    void cleanupTestCase()
    {
        // The shared gamma window goes before the settings it was loaded under are released.
        gamma.reset();
        settings.reset();
    }
    void init()
    {
        gC = WhiteSpecRecord{0, 95.047, 100, 108.883, 0.005, 5};   // D65
        sink = std::make_unique<ScriptedMessageSink>();
    }
    void cleanup()
    {
        sink.reset();
        // Rows set the default locale; it is put back to en_US so the next test starts from it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void typedTextIsReadOrRefusedByName_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("value");
        // Every one of the 25 box names is crossed with every shared typed-text case, the row
        // named by box and case.
        for (const char* box : {"x", "the colour temperature", "u'", "the wavelength", "X", "L*", "R",
                                "the Helmholtz wavelength", "the black X", "the typical matrix value 1 of row 1",
                                "the Energy Master timing number", "the Astro program number",
                                "the number of intensity test steps", "the beginning video level", "the end video level",
                                "the number of autorepeats", "the step time", "the gamma spec", "the video count threshold",
                                "the samples per second", "the number of measuring points", "the file number",
                                "the beginning custom FFT Hz", "the small box size", "byte 1"})
            for (const TypedTextCase& c : TypedTextCases())
                QTest::addRow("%s %s", box, qPrintable(c.name)) << QString(box) << c.locale << c.typed << c.refused << c.value;
    }
    void typedTextIsReadOrRefusedByName()
    {
        QFETCH(QString, box);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        // The desktop's decimal mark, so good texts follow the locale: "0,3127" under de_DE,
        // "0.3127" under en_US.
        const QString comma = QLocale().decimalPoint();
        using K = frmKelvinCalculator;
        using G = frmMeasGamma;
        // Each box with its last good text, and how the value it takes stands to the typed one.
        struct Box {
            // type runs one row's typing and reading; good is the text the box must show again
            // after a refusal.
            std::function<Outcome(const QString&)> type;
            QString good;
            std::function<double(double)> taken;   // empty: the box takes no value to look at
            double kept = std::nan("");            // what it takes after a refusal (NaN: none)
        };
        // Builds a calculator box's type function from its text box, its button and its good text.
        const auto row = [this](QLineEdit* K::*b, void (K::*button)(), const QString& good) {
            return [=, this](const QString& t) { return CalculatorRow(b, button, good, t); };
        };
        const QMap<QString, Box> boxes{
            {"x", {row(&K::txt_x, &K::btn_xy_to_DegK_Click, "0" + comma + "3127"), "0" + comma + "3127", {}}},
            {"the colour temperature", {row(&K::txt_K, &K::btn_K_to_xy_Click, "6504"), "6504", {}}},
            {"u'", {row(&K::txt_up, &K::btn_from_u_prime_v_prime_Click, "0" + comma + "2"), "0" + comma + "2", {}}},
            {"the wavelength", {row(&K::txt_nm, &K::Convert_nm, "550"), "550", {}}},
            {"X", {row(&K::Text_X_of_XYZ, &K::btnConvertXYZ_Click, "95"), "95", {}}},
            {"L*", {row(&K::Text_L, &K::btnConvertLab_Click, "50"), "50", {}}},
            {"R", {row(&K::textNTSC_D65_RGB_R, &K::Convert_NTSC_RGB_to_xyY_and_print, "0" + comma + "5"), "0" + comma + "5", {}}},
            {"the Helmholtz wavelength",
             {row(&K::textHelmholtzNM, &K::btnConvertHelmholtzNM_Click, "500"), "500", {}}},
            {"the black X", {[this](const QString& t) { return Black(t); }, "0" + comma + "5", [](double v) { return v; }}},
            {"the typical matrix value 1 of row 1",
             {[this](const QString& t) { return TypicalMatrix(t); }, "129", [](double v) { return std::round(v * 100) / 100; },
              129}},
            {"the Energy Master timing number",
             {[this](const QString& t) { return EnergyMasterTiming(t); }, " 35", {}}},
            {"the Astro program number", {[this](const QString& t) { return AstroProgram(t); }, " 77", [](double v) { return std::floor(v); }}},
            {"the number of intensity test steps",
             {[this](const QString& t) {
                  return IntensityBox(&G::comboNumberOfIntensityTestSteps, &G::ValidateIntensityStepsEntry,
                                      gintNumberIntensityTestSteps, 8, t);
              },
              "8", [](double v) { return std::nearbyint(v); }}},
            {"the beginning video level",
             {[this](const QString& t) {
                  return IntensityBox(&G::comboBeginningVideo, &G::ValidateIntensityBeginEntry, gintVideoIntensityTestBegin, 10, t);
              },
              "10", [](double v) { return std::nearbyint(v); }}},
            {"the end video level",
             {[this](const QString& t) {
                  return IntensityBox(&G::comboEndVideo, &G::ValidateIntensityEndEntry, gintVideoIntensityTestEnd, 200, t);
              },
              "200", [](double v) { return std::nearbyint(v); }}},
            {"the number of autorepeats",
             {[this](const QString& t) {
                  return IntensityBox(&G::comboNumberOfIntensityTestAutoRepeats, &G::ValidateIntensityRepeatsEntry,
                                      gintNumberOfIntensityTestRepeats, 4, t);
              },
              "4", {}}},
            {"the step time", {[this](const QString& t) { return StepTime(t); }, "8" + comma + "0 sec", {}}},
            {"the gamma spec",
             {[this](const QString& t) { return GammaBox(&G::textGammaSpec, gdouGammaSpec, 2.2, t); }, "2" + comma + "2", {}}},
            {"the video count threshold",
             {[this](const QString& t) { return VideoThreshold(t); }, "20", [](double v) { return std::floor(v); }, 20}},
            {"the samples per second", {[this](const QString& t) { return SamplesPerSecond(t); }, "4", {}}},
            {"the number of measuring points", {[this](const QString& t) { return MeasuringPoints(t); }, " 5", {}}},
            {"the file number", {[this](const QString& t) { return StoreFileNumber(t); }, "12", {}}},
            {"the beginning custom FFT Hz", {[this](const QString& t) { return CustomBand(t); }, "5", {}}},
            {"the small box size",
             {[this](const QString& t) { return SmallBoxSize(t); }, "40 %", [](double v) { return v; }}},
            {"byte 1", {[this](const QString& t) { return ConverterByte(t); }, "64", {}}},
        };
        // A box name in the data with no entry here fails the row instead of testing an empty Box.
        QVERIFY(boxes.contains(box));
        const Box& b = boxes[box];
        const Outcome out = b.type(typed);
        // The exact message a refusal of this text in this box must give.
        const QString refusal = RefusedTypedText(typed, box);
        if (refused) {
            // A refusal must say exactly one message, leave the box at its good text, and, for
            // boxes with a taken function, leave taken at kept: NaN for none, 129 for the typical
            // matrix value, 20 for the threshold.
            QVERIFY2(sink->texts() == QStringList{refusal}, qPrintable(sink->texts().join(" | ")));
            QCOMPARE(out.boxText, b.good);
            if (b.taken)
                QVERIFY2(std::isnan(b.kept) ? std::isnan(out.taken) : out.taken == b.kept, qPrintable(QString::number(out.taken)));
            return;
        }
        // A text that reads must not be refused, and taken must match the case's value after the
        // box's own rounding: the step counts use nearbyint, so 7.6 must give 8.
        QVERIFY2(!sink->texts().contains(refusal), qPrintable(sink->texts().join(" | ")));
        if (b.taken)
            QVERIFY2(std::fabs(out.taken - b.taken(value)) < 1e-9, qPrintable(QString::number(out.taken, 'g', 12)));
    }

    // The boxes read at every keystroke, typed key by key over their value: at the first key
    // that makes the text one they refuse, they say so and go back to the value from before
    // the edit, never to the digits typed ahead of the mark ("1" of "1 234,5").
    void keystrokeBoxGoesBackToTheValueBeforeTheEdit_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusedText");   // the text as it stood at the refusing key
        // Four keystroke boxes in four locales, each typed over with "1 234,5" and "2'5", and
        // under de_DE also "1.500", whose point is the German group mark.
        for (const char* box : {"the uniformity spec", "the test warning", "the gamma spec", "the video count threshold"})
            for (const char* locale : {"C", "en_US", "de_DE", "fr_FR"}) {
                const auto add = [&](const char* typed, const char* refusedText) {
                    QTest::addRow("%s %s %s", box, locale, typed) << QString(box) << QString(locale)
                                                                  << QString(typed) << QString(refusedText);
                };
                // The second column is the text at the first refused key: "1 " still stands, "1 2"
                // is refused.
                add("1 234,5", "1 2");
                add("2'5", "2'5");
                if (QString(locale) == "de_DE")
                    add("1.500", "1.500");
            }
    }
    void keystrokeBoxGoesBackToTheValueBeforeTheEdit()
    {
        QFETCH(QString, box);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, refusedText);
        QLocale::setDefault(QLocale(locale));
        const QString m = QLocale().decimalPoint();
        // The globals are set before Form_Load and the set-up menu so the measuring window's boxes
        // show them; the shared gamma window's boxes are set by text instead.
        gdouY_UniformitySpec = 20;
        gdouTestWarningThreshold = 1000;
        gdouGammaSpec = 2.5;
        frmMultiPointMeasure qc;
        qc.Form_Load();
        qc.mnuSetupMultiPoint->trigger();
        Gamma().textGammaSpec->setText("2" + m + "5");
        Gamma().textGammaThresholdVidCntSetup->setText("20");
        struct Box {
            QLineEdit* edit;
            std::function<double()> value;
            QString good;
            double before;
        };
        const QMap<QString, Box> boxes{
            {"the uniformity spec", {qc.txtYUniformitySpec, [] { return gdouY_UniformitySpec; }, " 20%", 20}},
            {"the test warning", {qc.txtTestWarning, [] { return gdouTestWarningThreshold; }, "1000", 1000}},
            {"the gamma spec", {Gamma().textGammaSpec, [] { return gdouGammaSpec; }, "2" + m + "5", 2.5}},
            {"the video count threshold",
             {Gamma().textGammaThresholdVidCntSetup, [] { return double(glngGammaThresholdVidCnt); }, "20", 20}},
        };
        const Box& b = boxes[box];
        // Each box must show its good text before typing, or the return to it afterwards would
        // prove nothing.
        QCOMPARE(b.edit->text(), b.good);
        sink->clear();
        // With all selected, the first key replaces the whole text.
        b.edit->selectAll();
        // One key at a time, stopping at the first message so later keys add none.
        for (const QChar c : typed) {
            QTest::keyClicks(b.edit, QString(c));
            if (!sink->texts().isEmpty())
                break;
        }
        // Exactly one refusal naming the text as it stood; the value is the one from before the
        // edit and the box shows its good text, never the "1" typed ahead of the mark.
        QCOMPARE(sink->texts(), QStringList{RefusedTypedText(refusedText, box)});
        QCOMPARE(b.value(), b.before);
        QCOMPARE(b.edit->text(), b.good);
        qc.close();
    }
};

QTEST_MAIN(TestTypedBoxes)
#include "tst_typedboxes.moc"
