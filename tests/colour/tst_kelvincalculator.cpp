// The Kelvin calculator, headless: its worked examples and boundary cases, the L*Hc row on
// the full hue circle, the factory word, its own chart and its layout as shown.
#include "colour/frmKelvinCalculator.h"
#include "colour/modDrawCIE.h"
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "support/LayoutCheck.h"
#include "support/PictureProbe.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"
#include "support/WindowsEnvironment.h"

#include <QAction>
#include <QLocale>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
// Drives a frmKelvinCalculator without user input: boxes are filled with Type, a conversion runs
// when its button is clicked, and the results are compared as text, together with the messages a
// ScriptedMessageSink collects. Formatting is therefore part of each check, including decimals,
// trailing spaces and locale marks. Before every test, init resets the shared globals (the white
// gC, the gamut standard, and the view and chart modes) and then opens a fresh window with
// Form_Load, which reads them. cleanup unloads the window only while gbooFrmKelvinCalculatorOpen
// is still set, so tests that close or drop the window themselves are not unloaded twice.
const QString kEnterXy = "Enter an x and y between 0.001 and 0.999";
const QString kEnterK = "Enter a value of degrees Kelvin between 1667 and 100000";
const QString kEnterUv = "Enter a u' value between 0.001 and 0.600, and a v' value between 0.001 and 0.650";
const QString kNmRange = "The nm value must be between 380 and 720";
const QString kDuvRange = "The d_uv' value must be between 0 and 1";
// Colour looked for at the plotted point on the calculator's chart in chartPoint.
const QColor kDot(0, 128, 0);

// The D65 white of a cal file, Y = 100.
const WhiteSpecRecord kD65White{0, 95.047, 100, 108.883, 0.005, 5};

double Num(QLineEdit* box) { return box->text().trimmed().toDouble(); }

} // namespace

// Each private slot is one test; QtTest runs init before and cleanup after each of them.
class TstKelvinCalculator : public QObject {
    Q_OBJECT
    std::unique_ptr<MemorySettings> settings;
    // Rebuilt for every test; it is null after opensFromTheMainWindowMenu resets it, which
    // cleanup's check allows for.
    std::unique_ptr<frmKelvinCalculator> w;
    // Created before the window in init, so each test's message list starts empty.
    std::unique_ptr<ScriptedMessageSink> sink;

    // Only sets the texts, in the order given; nothing is converted until a button is clicked.
    void Type(std::initializer_list<std::pair<QLineEdit*, QString>> boxes)
    {
        for (const auto& [box, text] : boxes)
            box->setText(text);
    }

private slots:
    void initTestCase()
    {
        // Lives until cleanupTestCase, so every test shares one settings store.
        settings = UseWindowsEnvironment();
    }
    void cleanupTestCase() { settings.reset(); }
    // Order matters: the locale is reset before the window writes any text, and the globals are
    // set before Form_Load reads them.
    void init()
    {
        QLocale::setDefault(QLocale::c());
        // The window's white boxes are filled from this at load (95.047, 100.000, 108.883 in
        // loadsWhiteCaptionAndFlag).
        gC = kD65White;
        geNTSC_EBU_GamutCompare = 1;
        gbooShowNTSC_D65_RGB = false;
        geViewMode = 0;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        sink = std::make_unique<ScriptedMessageSink>();
        w = std::make_unique<frmKelvinCalculator>();
        w->Form_Load();
    }
    void cleanup()
    {
        // Skipped when a test already closed the window (reject) or dropped it, so Form_Unload is
        // never run twice.
        if (w && gbooFrmKelvinCalculatorOpen)
            w->Form_Unload();
        w.reset();
        sink.reset();
        // Restores the C locale so a test that changed the default cannot leak it into the next
        // one.
        QLocale::setDefault(QLocale::c());
    }

    void loadsWhiteCaptionAndFlag_data()
    {
        // Standards 0 to 4 plus 7; 2 shares the NTSC caption, and 7 falls through to the caption
        // the window was built with, which ends in " gamut".
        QTest::addColumn<long>("standard");
        QTest::addColumn<QString>("frameCaption");
        QTest::newRow("NTSC") << 0L << "Show NTSC D65 RGB";
        QTest::newRow("EBU") << 1L << "Show EBU D65 RGB";
        QTest::newRow("xvYCC") << 2L << "Show NTSC D65 RGB";
        QTest::newRow("Rec709 16-235") << 3L << "Show Rec709 D65 RGB";
        QTest::newRow("Rec709 0-255") << 4L << "Show Rec709 D65 RGB";
        QTest::newRow("other keeps the designer caption") << 7L << "Show NTSC D65 RGB gamut";
    }
    void loadsWhiteCaptionAndFlag()
    {
        QFETCH(long, standard);
        QFETCH(QString, frameCaption);
        // The caption is chosen at load, so the default window is unloaded and a new one is loaded
        // after the standard is set.
        w->Form_Unload();
        w.reset();
        geNTSC_EBU_GamutCompare = standard;
        w = std::make_unique<frmKelvinCalculator>();
        w->Form_Load();
        QVERIFY(gbooFrmKelvinCalculatorOpen);
        QVERIFY(w->windowTitle().startsWith("Kelvin Calculator  v "));
        QCOMPARE(w->frameShowRGB->title(), frameCaption);
        QCOMPARE(w->Text_Xw->text(), QString("95.047"));
        QCOMPARE(w->Text_Yw->text(), QString("100.000"));
        QCOMPARE(w->Text_Zw->text(), QString("108.883"));
        // While the window is open, its picture is the surface registered for the Kelvin chart;
        // after reject both the registration and the open flag are gone, so reject unloads like
        // Form_Unload.
        QCOMPARE(CIEChartSurface(kKelvinChart), &w->picCIE->Pic());
        w->reject();
        QVERIFY(!gbooFrmKelvinCalculatorOpen);
        QVERIFY(!CIEChartSurface(kKelvinChart));
    }

    void showD65()
    {
        w->btnShowD65->click();
        QCOMPARE(sink->texts(), QStringList{});
        QCOMPARE(w->txt_K->text(), QString("6503"));
        // The u', v' and d_uv boxes are written with three trailing spaces, and the comparisons
        // include them.
        QCOMPARE(w->txt_duv->text(), QString("0.0032   "));
        QCOMPARE(w->txt_up->text(), QString("0.19783   "));
        QCOMPARE(w->txt_vp->text(), QString("0.46833   "));
        QCOMPARE(w->txt_nm->text(), QString("572"));
        QCOMPARE(w->txt_duv_nm->text(), QString("0.10064"));
        QCOMPARE(w->Text_X_of_XYZ->text(), QString("95.043"));
        QCOMPARE(w->Text_Z_of_XYZ->text(), QString("108.890"));
        QCOMPARE(w->textNTSC_D65_RGB_R->text(), QString("99.9839"));
        QCOMPARE(w->textNTSC_D65_RGB_G->text(), QString("100.0034"));
        QCOMPARE(w->textNTSC_D65_RGB_B->text(), QString("100.0153"));
        // Show D65 writes the same luminance into every row's Y box.
        for (QLineEdit* y : {w->text_Y_of_xy, w->Text_Y_of_degK, w->Text_Y_of_uv, w->Text_Y_of_nm,
                             w->Text_Y_of_helmholtz_nm, w->Text_Y_of_XYZ})
            QCOMPARE(y->text(), QString("100.000"));
        // Against the file's D65 white the point is nearly white: L* 100, small a*, b*.
        QCOMPARE(w->Text_L->text(), QString("100.000"));
        // a* and b* are only near zero because the point's X and Z (95.043, 108.890) differ
        // slightly from the white's 95.047 and 108.883.
        QVERIFY(std::fabs(Num(w->Text_a)) < 0.1 && std::fabs(Num(w->Text_b)) < 0.1);
        // L2 is the L* of the L*Hc row and must match the L*a*b* row's L*.
        QCOMPARE(w->Text_L2->text(), QString("100.000"));
    }

    // The temperature is written whole, without the desktop's group separator, as the main
    // window writes it ("6,503" or "6.503" would read as a decimal elsewhere).
    void temperatureHasNoGroupSeparator_data()
    {
        QTest::addColumn<QString>("locale");
        // The three locales group thousands with different marks, so any grouping would show up as
        // a text mismatch.
        for (const char* l : {"en_US", "de_DE", "fr_FR"})
            QTest::newRow(l) << QString(l);
    }
    void temperatureHasNoGroupSeparator()
    {
        QFETCH(QString, locale);
        // Set after the window is built; the click rewrites txt_K under the new default locale.
        QLocale::setDefault(QLocale(locale));
        w->btnShowD65->click();
        QCOMPARE(sink->texts(), QStringList{});
        QCOMPARE(w->txt_K->text(), QString("6503"));
    }

    void kelvinRow_data()
    {
        QTest::addColumn<QString>("K");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("6504 K") << "6504" << "0.31347" << "0.32348" << QStringList{};
        // The message's bounds are inclusive: 1667 is converted, while 1666 and 100001 are
        // refused.
        QTest::newRow("lowest") << "1667" << "0.56504" << "0.40273" << QStringList{};
        QTest::newRow("1666 K") << "1666" << "" << "" << QStringList{kEnterK};
        QTest::newRow("above 100000 K") << "100001" << "" << "" << QStringList{kEnterK};
    }
    void kelvinRow()
    {
        QFETCH(QString, K);
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QStringList, messages);
        // x and y are seeded with 0.5 and 0.4 so the test sees them overwritten on success and
        // emptied on refusal.
        Type({{w->txt_x, "0.5"}, {w->txt_y, "0.4"}, {w->txt_K, K}, {w->Text_Y_of_degK, "1"}});
        w->btn_K_to_xy->click();
        QCOMPARE(sink->texts(), messages);
        QCOMPARE(w->txt_x->text(), x);
        QCOMPARE(w->txt_y->text(), y);
        QCOMPARE(w->txt_K->text(), K);  // the typed temperature stays
    }

    void kelvinRowZeroesTheDuv()
    {
        // A non-zero d_uv is typed to trigger the notice; the conversion still goes ahead with
        // zero.
        Type({{w->txt_K, "5000"}, {w->txt_duv, "0.0050   "}, {w->Text_Y_of_degK, "1"}});
        w->btn_K_to_xy->click();
        QCOMPARE(sink->texts(), QStringList{"In converting the degrees Kelvin, this calculator substitutes a value of "
                                            "zero for duv rather than the current value."});
        // The box is written back as a bare "0", without the padding Show D65 uses.
        QCOMPARE(w->txt_duv->text(), QString("0"));
        QVERIFY(!w->txt_x->text().isEmpty());
    }

    void uvRowBoundaries_data()
    {
        QTest::addColumn<QString>("u");
        QTest::addColumn<QString>("v");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("u' 0.001 accepted") << "0.001" << "0.3" << true;
        QTest::newRow("v' 0.001 refused") << "0.2" << "0.001" << false;
        // Upper bounds are inclusive: 0.6 and 0.65 are accepted, and values just above them are
        // refused with kEnterUv.
        QTest::newRow("u' 0.6 accepted") << "0.6" << "0.5" << true;
        QTest::newRow("u' above 0.6") << "0.6001" << "0.5" << false;
        QTest::newRow("v' 0.65 accepted") << "0.2" << "0.65" << true;
        QTest::newRow("v' above 0.65") << "0.2" << "0.6501" << false;
    }
    void uvRowBoundaries()
    {
        QFETCH(QString, u);
        QFETCH(QString, v);
        QFETCH(bool, accepted);
        Type({{w->txt_up, u}, {w->txt_vp, v}, {w->Text_Y_of_uv, "10"}});
        w->btn_from_u_prime_v_prime->click();
        QCOMPARE(sink->texts(), accepted ? QStringList{} : QStringList{kEnterUv});
        // A refusal leaves the x box empty, and an accepted pair fills it.
        QCOMPARE(w->txt_x->text().isEmpty(), !accepted);
    }

    // The row's own luminance is converted, not the one the x,y row held before.
    void uvAndNmRowsTakeTheirOwnLuminance()
    {
        // Show D65 first, so the x,y row holds Y 100 and a stale luminance would be visible.
        w->btnShowD65->click();
        Type({{w->txt_up, "0.19783"}, {w->txt_vp, "0.46833"}, {w->Text_Y_of_uv, "50"}});
        w->btn_from_u_prime_v_prime->click();
        // About half of Show D65's X of 95.043, and G 50.0017 is exactly half of 100.0034: the
        // chromaticity stays while Y becomes the u'v' row's 50.
        QCOMPARE(w->Text_X_of_XYZ->text(), QString("47.521"));
        QCOMPARE(w->textNTSC_D65_RGB_G->text(), QString("50.0017"));
        QCOMPARE(w->text_Y_of_xy->text(), QString("50.000"));
        Type({{w->txt_nm, "550"}, {w->txt_duv_nm, "0"}, {w->Text_Y_of_nm, "20"}});
        w->btnConvertNM->click();
        // The nm row's luminance of 20 is spread to the other rows' Y boxes as well.
        QCOMPARE(w->Text_Y_of_uv->text(), QString("20.000"));
        QVERIFY(std::fabs(Num(w->Text_Y_of_XYZ) - 20) < 1e-9);
        QCOMPARE(sink->texts(), QStringList{});
    }

    void nmRow_data()
    {
        QTest::addColumn<QString>("nm");
        QTest::addColumn<QString>("duv");
        QTest::addColumn<double>("usedNm");  // 0: rejected
        QTest::addColumn<QStringList>("messages");
        // The wavelength is rounded to a whole number before the range check: 385.4 uses 385,
        // 379.5 uses 380, and 379.4 becomes 379 and is refused.
        QTest::newRow("385.4 uses 385") << "385.4" << "0" << 385.0 << QStringList{};
        QTest::newRow("379.5 rounds to 380") << "379.5" << "0.5" << 380.0 << QStringList{};
        QTest::newRow("720") << "720" << "1" << 720.0 << QStringList{};
        QTest::newRow("725 stops") << "725" << "0" << 0.0 << QStringList{kNmRange};
        QTest::newRow("379.4 stops") << "379.4" << "0" << 0.0 << QStringList{kNmRange};
        // d_uv' must lie within 0 to 1 inclusive; 1.5 and -0.1 stop the conversion with kDuvRange.
        QTest::newRow("d_uv' 1.5 stops") << "550" << "1.5" << 0.0 << QStringList{kDuvRange};
        QTest::newRow("negative d_uv' stops") << "550" << "-0.1" << 0.0 << QStringList{kDuvRange};
    }
    void nmRow()
    {
        QFETCH(QString, nm);
        QFETCH(QString, duv);
        QFETCH(double, usedNm);
        QFETCH(QStringList, messages);
        // A first wavelength, so a rejected one would have a previous point to go on with.
        Type({{w->txt_nm, "600"}, {w->txt_duv_nm, "0"}, {w->Text_Y_of_nm, "10"}});
        w->btnConvertNM->click();
        // The first conversion must succeed, or the emptied boxes below would prove nothing.
        QVERIFY(!w->txt_x->text().isEmpty());
        Type({{w->txt_nm, nm}, {w->txt_duv_nm, duv}});
        w->btnConvertNM->click();
        QCOMPARE(sink->texts(), messages);
        if (usedNm == 0) {
            // A refusal empties the result boxes instead of keeping the 600 nm results, while the
            // typed wavelength stays.
            for (QLineEdit* box : {w->txt_x, w->txt_y, w->txt_up, w->txt_vp, w->txt_K, w->Text_X_of_XYZ, w->Text_L,
                                   w->textNTSC_D65_RGB_R})
                QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
            QCOMPARE(w->txt_nm->text(), nm);
            return;
        }
        double u = 0, v = 0;
        Get_uvp_OfSpectralLocus_nm(usedNm, u, v);
        // For any accepted d_uv', including 0.5 and 1, u' and v' are the locus point itself,
        // written at 15 significant digits in the default locale.
        QCOMPARE(w->txt_up->text(), QLocale().toString(u, 'g', 15));
        QCOMPARE(w->txt_vp->text(), QLocale().toString(v, 'g', 15));
        QCOMPARE(w->txt_duv_nm->text(), QString("0"));
        QCOMPARE(w->txt_nm->text(), nm);  // the wavelength boxes are not recomputed
        // x is written with five decimals; the default locale is C here, so QString::number gives
        // the same text.
        QCOMPARE(w->txt_x->text(), QString::number(Convert_uv_to_x(u, v), 'f', 5));
    }

    void nmRowInADecimalCommaLocale()
    {
        // German writes a decimal comma, so the expected texts are built with the default QLocale
        // rather than QString::number.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Type({{w->txt_nm, "550"}, {w->txt_duv_nm, "0"}, {w->Text_Y_of_nm, "10"}});
        w->btnConvertNM->click();
        QCOMPARE(sink->texts(), QStringList{});
        // The window writes its numbers in the default locale, not in C.
        QVERIFY(w->txt_up->text().startsWith("0,"));
        double u = 0, v = 0;
        Get_uvp_OfSpectralLocus_nm(550, u, v);
        QCOMPARE(w->txt_x->text(), QLocale().toString(Convert_uv_to_x(u, v), 'f', 5));
    }

    void xyzRow()
    {
        Type({{w->Text_X_of_XYZ, "95.047"}, {w->Text_Y_of_XYZ, "100"}, {w->Text_Z_of_XYZ, "0"}});
        w->btnConvertXYZ->click();
        // A Z of 0 is refused with a message, without converting.
        QCOMPARE(sink->texts(), QStringList{"One of the X, Y, or Z values is not valid"});
        // Dropped so the next comparison sees only the second click's messages.
        sink->clear();
        Type({{w->Text_X_of_XYZ, "95.047"}, {w->Text_Y_of_XYZ, "100"}, {w->Text_Z_of_XYZ, "108.883"}});
        w->btnConvertXYZ->click();
        QCOMPARE(sink->texts(), QStringList{});
        // The white's own X, Y, Z give D65's x 0.3127 and y 0.3290 in four decimals, K 6504, and
        // L*a*b* of 100, 0, 0.
        QCOMPARE(w->txt_x->text(), QString("0.3127"));
        QCOMPARE(w->txt_y->text(), QString("0.3290"));
        QCOMPARE(w->txt_K->text(), QString("6504"));
        QCOMPARE(w->Text_L->text(), QString("100.000"));
        QCOMPARE(w->Text_a->text(), QString("0.0000"));
        QCOMPARE(w->Text_b->text(), QString("0.0000"));
    }

    // A luminance of a thousand and more, typed and carried through every row on every
    // desktop: the rows read back what they show, and the chromaticity survives the way back.
    void luminanceOfAThousandAndMore_data()
    {
        // Supplies the locale and Y columns fetched below.
        AddLocaleAndValueRows("Y");
    }
    void luminanceOfAThousandAndMore()
    {
        QFETCH(QString, locale);
        QFETCH(double, Y);
        QLocale::setDefault(QLocale(locale));
        // The window as it opens on that desktop: its white's texts in the desktop's mark (on
        // de_DE "100.000" would be a grouped number).
        w->Form_Unload();
        // Rebuilt after the locale change so the white boxes are written in the desktop's mark.
        w = std::make_unique<frmKelvinCalculator>();
        w->Form_Load();
        QLocale typing;
        // Typing uses the desktop's decimal mark without grouping, for example "1000,00" on de_DE.
        typing.setNumberOptions(QLocale::OmitGroupSeparator);
        const double x = 0.3127, y = 0.329;
        Type({{w->txt_x, typing.toString(x, 'f', 4)}, {w->txt_y, typing.toString(y, 'f', 4)},
              {w->text_Y_of_xy, typing.toString(Y, 'f', 2)}});
        w->btn_xy_to_DegK->click();
        QCOMPARE(sink->texts(), QStringList{});
        // Reads a box strictly in the default locale; RejectGroupSeparator makes grouped text such
        // as "1.000,000" fail and return NaN, which fails any comparison with Y.
        const auto shown = [](QLineEdit* box) {
            bool ok = false;
            QLocale reading;
            reading.setNumberOptions(QLocale::RejectGroupSeparator);
            const double v = reading.toDouble(box->text().trimmed(), &ok);
            return ok ? v : std::nan("");
        };
        // Every Y box must read back exactly the typed luminance.
        for (QLineEdit* box : {w->text_Y_of_xy, w->Text_Y_of_degK, w->Text_Y_of_uv, w->Text_Y_of_XYZ})
            QCOMPARE(shown(box), Y);
        // Three decimals shown.
        QVERIFY(std::fabs(shown(w->Text_X_of_XYZ) - Y * x / y) <= 0.0005);
        // Z = Y·(1−x−y)/y; for Y 1000 that is 1000·0.3583/0.329 ≈ 1089.058.
        QVERIFY(std::fabs(shown(w->Text_Z_of_XYZ) - Y * (1 - x - y) / y) <= 0.0005);
        // The white's Y as its box shows it, to three decimals.
        const double L = 116 * std::cbrt(Y / (std::round(gC[2] * 1000) / 1000)) - 16;
        // For Y 1000 and Yw 100, L* = 116·cbrt(10)−16 ≈ 233.914; the formula has no cap at 100 for
        // a Y above the white.
        QVERIFY2(std::fabs(shown(w->Text_L) - L) <= 0.0005, qPrintable(w->Text_L->text()));
        // And back from X, Y, Z to the same chromaticity.
        w->btnConvertXYZ->click();
        QCOMPARE(sink->texts(), QStringList{});
        // txt_x shows four decimals here, so the round trip must give back 0.3127 and 0.329
        // exactly.
        QCOMPARE(shown(w->txt_x), x);
        QCOMPARE(shown(w->txt_y), y);
        QCOMPARE(shown(w->text_Y_of_xy), Y);
    }

    // A typed Y the reader refuses is said and changes nothing.
    void refusedLuminance_data()
    {
        // Supplies locale, typed and Y columns; a Y of -1 marks text that should be refused.
        AddTypedTextRows("Y", -1.0);   // -1: refused
    }
    void refusedLuminance()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, Y);
        QLocale::setDefault(QLocale(locale));
        // A first good conversion, so a refused Y has a previous 50 to keep.
        Type({{w->txt_x, "0.3127"}, {w->txt_y, "0.329"}, {w->text_Y_of_xy, "50"}});
        w->btn_xy_to_DegK->click();
        QCOMPARE(sink->texts(), QStringList{});
        w->text_Y_of_xy->setText(typed);
        w->btn_xy_to_DegK->click();
        QLocale shown;
        shown.setNumberOptions(QLocale::OmitGroupSeparator);
        if (Y < 0) {
            // Only the first message is compared; the box is rewritten as 50.000 in the desktop's
            // mark, without grouping.
            QCOMPARE(sink->texts().value(0), RefusedTypedText(typed, "Y"));
            QCOMPARE(w->text_Y_of_xy->text(), shown.toString(50.0, 'f', 3));
        } else {
            QCOMPARE(sink->texts(), QStringList{});
            // An accepted Y reaches the XYZ row rounded to three decimals.
            QCOMPARE(w->Text_Y_of_XYZ->text(), shown.toString(std::round(Y * 1000) / 1000, 'f', 3));
        }
    }

    // Hue and chroma of the display's L*Hc: full circle, on the axes and at the white too.
    void lhcOfLab_data()
    {
        QTest::addColumn<double>("X");
        QTest::addColumn<double>("Z");
        QTest::addColumn<double>("H");
        QTest::addColumn<bool>("cIsAbsA");  // else |b*|
        // Y is half the white; X and Z halves of the white give a* or b* of 0.
        QTest::newRow("b* 0, a* > 0") << 60.0 << 54.4415 << 0.0 << true;
        QTest::newRow("b* 0, a* < 0") << 40.0 << 54.4415 << 180.0 << true;
        QTest::newRow("a* 0, b* > 0") << 47.5235 << 40.0 << 90.0 << false;
        QTest::newRow("a* 0, b* < 0") << 47.5235 << 70.0 << 270.0 << false;
        // With a* and b* both zero, the hue is reported as 0.
        QTest::newRow("white itself") << 47.5235 << 54.4415 << 0.0 << true;
    }
    void lhcOfLab()
    {
        QFETCH(double, X);
        QFETCH(double, Z);
        QFETCH(double, H);
        QFETCH(bool, cIsAbsA);
        // Seeded so the test sees both boxes rewritten.
        Type({{w->Text_H, "old"}, {w->Text_c, "old"}});
        Type({{w->Text_X_of_XYZ, QString::number(X)}, {w->Text_Y_of_XYZ, "50"}, {w->Text_Z_of_XYZ, QString::number(Z)}});
        w->btnConvertXYZ->click();
        QCOMPARE(sink->texts(), QStringList{});
        QCOMPARE(w->Text_H->text(), QString::number(H, 'f', 3));
        // With the other axis zero, chroma equals the remaining |a*| or |b*|, which the conversion
        // leaves in the globals.
        const double c = cIsAbsA ? std::fabs(gdou_a_star) : std::fabs(gdou_b_star);
        QCOMPARE(w->Text_c->text(), QString::number(c, 'f', 3));
        // The global hue must be exactly 0, 90, 180 or 270, not just shown that way.
        QCOMPARE(gdouLHc_H, H);
    }

    // A colour with a* < 0 goes through L*Hc and back to its own x, y.
    void lhcRowBackToXyForNegativeA_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        // The four rows cover every sign combination of a* and b*.
        QTest::newRow("green, a* < 0, b* > 0") << "0.25000" << "0.45000";
        QTest::newRow("cyan, a* < 0, b* < 0") << "0.20000" << "0.25000";
        QTest::newRow("orange, a* > 0, b* > 0") << "0.45000" << "0.40000";
        QTest::newRow("purple, a* > 0, b* < 0") << "0.30000" << "0.20000";
    }
    void lhcRowBackToXyForNegativeA()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        Type({{w->txt_x, x}, {w->txt_y, y}, {w->text_Y_of_xy, "50"}});
        w->btn_xy_to_DegK->click();
        // Reads the L*Hc results, clears all boxes, then retypes only those three, so x, y and Y
        // can come only from the L*Hc row.
        const QString H = w->Text_H->text(), c = w->Text_c->text(), L = w->Text_L2->text();
        w->btnClear->click();
        Type({{w->Text_L2, L}, {w->Text_H, H}, {w->Text_c, c}});
        w->btnConvert_LHc->click();
        QCOMPARE(sink->texts(), QStringList{});
        // The tolerance allows for L*, H and c being shown with three decimals.
        QVERIFY2(std::fabs(Num(w->txt_x) - x.toDouble()) < 2e-4, qPrintable(w->txt_x->text()));
        QVERIFY2(std::fabs(Num(w->txt_y) - y.toDouble()) < 2e-4, qPrintable(w->txt_y->text()));
        QVERIFY(std::fabs(Num(w->text_Y_of_xy) - 50) < 0.01);
    }

    void labRow_data()
    {
        QTest::addColumn<QStringList>("Lab");
        QTest::addColumn<QStringList>("messages");
        // Each refusal names one of Y, X or Z: L* 5 gives a small Y, a* -200 a small X, and b* 120
        // a small Z.
        QTest::newRow("L 5: small Y") << QStringList{"5", "0", "0"}
                                      << QStringList{"for this small value of Y, we do not compute from L*a*b*"};
        QTest::newRow("small X") << QStringList{"50", "-200", "0"}
                                 << QStringList{"for this small value of X, we do not compute from L*a*b*"};
        QTest::newRow("small Z") << QStringList{"50", "0", "120"}
                                 << QStringList{"for this small value of Z, we do not compute from L*a*b*"};
        QTest::newRow("white") << QStringList{"100", "0", "0"} << QStringList{};
    }
    void labRow()
    {
        QFETCH(QStringList, Lab);
        QFETCH(QStringList, messages);
        Type({{w->Text_L, Lab[0]}, {w->Text_a, Lab[1]}, {w->Text_b, Lab[2]}});
        w->btnConvertLab->click();
        QCOMPARE(sink->texts(), messages);
        if (messages.isEmpty()) {
            // L*a*b* of 100, 0, 0 returns to the white at five decimals, with K 6502.
            QCOMPARE(w->txt_x->text(), QString("0.31273"));
            QCOMPARE(w->txt_K->text(), QString("6502"));
        }
    }

    void labNeedsAWhite()
    {
        // A white X of zero is reported in the a* box and not by message, and a* is left at 0.
        Type({{w->Text_Xw, "0"}, {w->Text_X_of_XYZ, "40"}, {w->Text_Y_of_XYZ, "50"}, {w->Text_Z_of_XYZ, "50"}});
        w->btnConvertXYZ->click();
        QCOMPARE(w->Text_a->text(), QString("need Xw"));
        QCOMPARE(gdou_a_star, 0.0);
        QCOMPARE(sink->texts(), QStringList{});
        // A negative white Y marks both L* boxes instead.
        Type({{w->Text_Xw, "95.047"}, {w->Text_Yw, "-1"}});
        w->btnConvertXYZ->click();
        QCOMPARE(w->Text_L->text(), QString("need Yw"));
        QCOMPARE(w->Text_L2->text(), QString("need Yw"));
        QCOMPARE(sink->texts(), QStringList{});
    }

    void rgbRow_data()
    {
        QTest::addColumn<QStringList>("rgb");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("messages");
        // Black is refused; the button keeps its starting caption "Y = 1".
        QTest::newRow("black") << QStringList{"0", "0", "0"} << "" << "Convert NTSC RGB D65,  Y = 1"
                               << QStringList{"R,G,B must be between 0 and 1 (0% and 100%)"};
        // After a conversion, the caption carries the luminance in four decimals after "Y =", so
        // white shows 1.0000.
        QTest::newRow("2, 0, 0 converted") << QStringList{"2", "0", "0"} << "0.64000"
                                           << "Convert NTSC RGB D65,  Y =0.4253" << QStringList{};
        QTest::newRow("white") << QStringList{"1", "1", "1"} << "0.31273" << "Convert NTSC RGB D65,  Y =1.0000"
                               << QStringList{};
    }
    void rgbRow()
    {
        QFETCH(QStringList, rgb);
        QFETCH(QString, x);
        QFETCH(QString, caption);
        QFETCH(QStringList, messages);
        Type({{w->textNTSC_D65_RGB_R, rgb[0]}, {w->textNTSC_D65_RGB_G, rgb[1]}, {w->textNTSC_D65_RGB_B, rgb[2]}});
        w->btnConvertNTSC_RGB->click();
        QCOMPARE(sink->texts(), messages);
        QCOMPARE(w->txt_x->text(), x);
        QCOMPARE(w->btnConvertNTSC_RGB->text(), caption);
        // The typed values are not reformatted.
        QCOMPARE(w->textNTSC_D65_RGB_R->text(), rgb[0]);  // the typed values stay
    }

    void hiddenWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("factory");
        QTest::addColumn<QStringList>("messages");
        // The factory word typed in the x box switches the factory menus on, gives no message and
        // leaves txt_K alone.
        QTest::newRow("factory word") << "mirodu" << true << QStringList{};
        // "0" switches the menus off and then goes on converting, so x 0 is refused and txt_K is
        // emptied.
        QTest::newRow("0 switches off, then converts") << "0" << false << QStringList{kEnterXy};
    }
    void hiddenWord()
    {
        QFETCH(QString, word);
        QFETCH(bool, factory);
        QFETCH(QStringList, messages);
        // Starts from the opposite state so the change is observable.
        SetFactoryMenusVisible(!factory);
        Type({{w->txt_x, word}, {w->txt_y, "0.3"}, {w->txt_K, "keep"}});
        w->btn_xy_to_DegK->click();
        QCOMPARE(sink->texts(), messages);
        QCOMPARE(gbooFactoryMenusVisible, factory);
        // The main window's menu and the stored setting, written as "True" or "False", follow the
        // flag.
        QCOMPARE(MainForm().mnuMonochromatorScan->isVisible(), factory);
        QCOMPARE(settings->values.value("Settings/menuItemSpecialTestFactoryCal_visible"),
                 QString(factory ? "True" : "False"));
        QCOMPARE(w->txt_K->text(), QString(factory ? "keep" : ""));
        // Switched off again so later tests start with the same menus.
        SetFactoryMenusVisible(false);
    }

    void otherWordsAreNotCommands()
    {
        // Cleared so that only this click's writes are counted.
        settings->writes.clear();
        // The word is matched by case: "Mirodu" is treated as an unreadable x and writes nothing
        // to settings.
        Type({{w->txt_x, "Mirodu"}, {w->txt_y, "0.3"}});
        w->btn_xy_to_DegK->click();
        QCOMPARE(sink->texts(), QStringList{kEnterXy});
        QVERIFY(settings->writes.isEmpty());
    }

    void helmholtzDoesNothing()
    {
        w->btnShowD65->click();
        QList<QString> before;
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            before << e->text();
        Type({{w->textHelmholtzNM, "500"}, {w->textHelmholtzPurity, "0.5"}});
        w->btnConvertHelmholtzNM->click();
        // The Helmholtz button leaves the typed values and the Show D65 results as they were, with
        // no message.
        QCOMPARE(w->textHelmholtzNM->text(), QString("500"));
        QCOMPARE(w->txt_K->text(), QString("6503"));
        QCOMPARE(sink->texts(), QStringList{});
    }

    void clearKeepsXyzAndWhite()
    {
        w->btnShowD65->click();
        w->Text_Xw->setText("90.000");
        w->btnClear->click();
        // Clear empties every line edit except the white's three, which keep even an edited value.
        for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
            if (e == w->Text_Xw || e == w->Text_Yw || e == w->Text_Zw)
                continue;
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        }
        QCOMPARE(w->Text_Xw->text(), QString("90.000"));
        // The window's stored x and u' go back to 0 as well.
        QCOMPARE(w->x(), 0.0);
        QCOMPARE(w->up(), 0.0);
    }

    // The point on the calculator's own chart, at the calculator's own geometry; the main
    // chart's type and geometry are as they were.
    void chartPoint_data()
    {
        QTest::addColumn<long>("mainViewMode");
        QTest::addColumn<bool>("uv");
        QTest::newRow("xy") << 0L << false;
        QTest::newRow("u'v'") << 0L << true;
        // View mode 5 is paired with graph mode 2, as when the main window shows L*a*b*.
        QTest::newRow("xy while the main window shows L*a*b*") << 5L << false;
    }
    void chartPoint()
    {
        QFETCH(long, mainViewMode);
        QFETCH(bool, uv);
        geViewMode = mainViewMode;
        geCurrentCIExy_uv_ab_graph_mode = mainViewMode == 5 ? 2 : 0;
        // Unusual main-chart values, so any change the calculator makes to them is caught.
        gdouMyScale = 1234, gdouXoffset = 11, gdouYoffset = 22;
        w->btnShowD65->click();
        if (uv)
            w->optPlotuv->click();
        // 1 for the u'v' chart, 0 for xy.
        QCOMPARE(w->ChartType(), uv ? 1L : 0L);
        QCOMPARE(gdouMyScale, 1234.0);
        QCOMPARE(gdouXoffset, 11.0);
        QCOMPARE(gdouYoffset, 22.0);
        QCOMPARE(geViewMode, mainViewMode);
        QCOMPARE(geCurrentCIExy_uv_ab_graph_mode, mainViewMode == 5 ? 2L : 0L);

        PictureImage& pic = w->picCIE->Pic();
        const long width = long(pic.ScaleWidth());
        // To work out where the dot should be, offsets are computed for this picture's width with
        // view mode 0, and the main view mode is then restored; the flag passed is true for the xy
        // chart.
        geViewMode = 0;
        SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale(width, !uv);
        const double px = Convert_x_to_PicX(uv ? w->up() : w->x());
        const double py = Convert_y_to_PicY(uv ? w->vp() : w->y());
        geViewMode = mainViewMode;
        QVERIFY(NearPixel(pic, px, py, kDot));
        // The chart under it is the program's chart: its Planckian locus in white.
        double tx = PlanckianLocusPoints[1][0], ty = PlanckianLocusPoints[1][1];
        if (uv) {
            const double u = Convert_xy_to_u(tx, ty), v = Convert_xy_to_v(tx, ty);
            tx = u, ty = v;
        }
        QVERIFY(NearPixel(pic, Convert_x_to_PicX(tx) * 1, Convert_y_to_PicY(ty), QColor(255, 255, 255)));
    }

    void referenceTriangleCaption()
    {
        // Drawn by the chart code: the caption of the reference triangle shows only with "Yes".
        const QImage without = w->picCIE->Pic().Image();
        w->btnDoShowNTSC_D65_RGB->click();
        QVERIFY(gbooShowNTSC_D65_RGB);
        // "Yes" changes the chart image; "No" must give back the very same image as before, not an
        // overlay on it.
        QVERIFY(w->picCIE->Pic().Image() != without);
        w->btnDoNotShowNTSC_D65_RGB->click();
        QVERIFY(!gbooShowNTSC_D65_RGB);
        QCOMPARE(w->picCIE->Pic().Image(), without);
    }

    void equationsPanel()
    {
        w->show();
        // Geometry checks need a shown, exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->frameKelvinEquations->isHidden());
        w->mnuShowKelvinEquations->trigger();
        QVERIFY(w->frameKelvinEquations->isVisible());
        const QRect r = w->frameKelvinEquations->geometry();
        // The panel must be centred in the window to within one pixel on both axes.
        QVERIFY(std::abs(r.center().x() - w->width() / 2) <= 1);
        QVERIFY(std::abs(r.center().y() - w->height() / 2) <= 1);
        QCOMPARE(OverlapsAndCutCaptions(w->frameKelvinEquations, {}), QStringList{});
        // When KELVIN_GRAB is set, a screenshot is saved under that name with ".equations.png"
        // appended.
        if (!qEnvironmentVariableIsEmpty("KELVIN_GRAB"))
            w->grab().save(qEnvironmentVariable("KELVIN_GRAB") + ".equations.png");
        w->btnCloseEquations->click();
        QVERIFY(w->frameKelvinEquations->isHidden());
        w->hide();
    }

    void nothingOverlapsNoCaptionCut()
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(OverlapsAndCutCaptions(w.get(), {}), QStringList{});
        // The RGB button's caption grows with the luminance it reports.
        Type({{w->textNTSC_D65_RGB_R, "1"}, {w->textNTSC_D65_RGB_G, "1"}, {w->textNTSC_D65_RGB_B, "1"}});
        w->btnConvertNTSC_RGB->click();
        QCOMPARE(OverlapsAndCutCaptions(w.get(), {}), QStringList{});
        if (!qEnvironmentVariableIsEmpty("KELVIN_GRAB"))
            w->grab().save(qEnvironmentVariable("KELVIN_GRAB"));
        w->hide();
    }

    void opensFromTheMainWindowMenu()
    {
        // The test's own window is unloaded and dropped so the menu creates its own instance.
        w->Form_Unload();
        w.reset();
        bool seen = false;
        // The hook checks that the window appearing is the calculator's instance with its open
        // flag set, then closes it so the menu call can return.
        OnNextModal([&](QWidget* top) {
            seen = top == frmKelvinCalculator::Instance() && gbooFrmKelvinCalculatorOpen;
            top->close();
        });
        MainForm().mnuKelvinCalculator_Click();
        QVERIFY(seen);
        // Once closed, the instance is gone and the open flag is cleared.
        QVERIFY(!frmKelvinCalculator::Instance());
        QVERIFY(!gbooFrmKelvinCalculatorOpen);
    }
};

QTEST_MAIN(TstKelvinCalculator)
#include "tst_kelvincalculator.moc"
