// The PC test-pattern windows on two screens: the control window with its levels, guns,
// box size and slider, the red screen choice, and the pattern window maximised on the
// screen under it, drawing what the control window asks for; pattern 21's panel and its
// reading text, pattern 20's blinking, closing and the stored settings.
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/FormPatGenLocator.h"
#include "patterns/FormPatGenPicture.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/OffscreenScreens.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Screen 1 (primary: its name sorts first), screen 2 to its right, and a small third one.
const QRect kScreen1(0, 0, 1280, 800);
const QRect kScreen2(1280, 0, 1600, 900);
const QRect kScreen3(2880, 0, 640, 480);

QImage Expected(long pattern, QSize size)
{
    PatGenDrawInput in;
    in.lv = CurrentPatGenLevels();
    in.smBoxSize = gdouSmBoxSize;
    in.flop = varFlop;
    in.bigInitialized = true;
    in.bigSize = size;
    QImage img(size, QImage::Format_RGB32);
    img.fill(BlackColour(in.lv));
    DrawPatGenPattern(img, pattern, in);
    return img;
}

QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
} // namespace

class TstPatGenWindows : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    FormPatGenControl& c() { return *FormPatGenControl::Instance(); }
    FormPatGenPicture* pic() { return FormPatGenPicture::Instance(); }
    FormPatGenLocator* loc() { return FormPatGenLocator::Instance(); }
    long Back(QWidget* w) { return long(w->property("BackColor").toLongLong()); }

    void Open()
    {
        MainForm().mnuPatternWindow->trigger();
        QVERIFY(FormPatGenControl::Instance());
    }
    void OpenPatternOn(const QRect& screen, int pattern)
    {
        loc()->move(screen.center() - QPoint(loc()->width() / 2, loc()->height() / 2));
        c().btnPicture_Click(pattern);
        QVERIFY(pic());
        QTRY_VERIFY(gbooFormPatGenPictureInitialized);
        QTRY_VERIFY(!c().TimerPauseThenRedraw->isActive());
        // Maximised: the frame fills the screen; the picture is the client area.
        QCOMPARE(pic()->frameGeometry(), pic()->screen()->availableGeometry());
        QCOMPARE(Client(), pic()->size());
    }
    // The big picture's size as measured.
    QSize Client() { return QSize(int(glngPatGenPicWidth[0]), int(glngPatGenPicHeight[0])); }
    void CloseAll()
    {
        if (FormPatGenControl::Instance())
            c().close();
        QTRY_VERIFY(!FormPatGenControl::Instance());
    }

private slots:
    void initTestCase()
    {
        head = new HeadOnComm1;
        QCOMPARE(QGuiApplication::screens().size(), 3);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kScreen1);
    }
    void cleanupTestCase() { delete head; }
    void init() { head->settings().values.clear(); }
    void cleanup() { CloseAll(); }

    void captionsAndDefaults()
    {
        ScriptedMessageSink sink;
        Open();
        QCOMPARE(c().windowTitle(), QString("Pattern Control of a Display thru the PC (Second) Video Port.  PC Video Levels 0-255."));
        QCOMPARE(c().TextSmBoxSize->text(), QString("50 %"));
        QCOMPARE(gdouSmBoxSize, 0.5);
        QVERIFY(c().btnVidLevels255->isChecked());
        QCOMPARE(c().TextMinSliderVal->text(), QString("0"));
        QCOMPARE(c().TextMaxSliderVal->text(), QString("255"));
        QCOMPARE(c().btnPicture[1]->text(), QString("erase"));
        QCOMPARE(c().btnPicture[10]->text(), QString("HD SMPTE"));
        QCOMPARE(c().btnPicture[21]->text(), QString("Box2"));
        QVERIFY(c().btnPicture[0]->isHidden());
        const QStringList guns = {"Red On", "Green On", "Blue On"};
        const long colours[3] = {0xFF, 0xFF00, 0xFF0000};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(c().btnGun[size_t(i)]->text(), guns[i]);
            QCOMPARE(Back(c().btnGun[size_t(i)]), colours[i]);
        }
        QVERIFY(c().FramePatGenSetup->isHidden());
        QCOMPARE(c().mnuSetup->text(), QString("Video Level Setup"));
        QCOMPARE(glngPatGenPicWidth[1], long(c().PictureMini->width()));
        // The red screen choice, centred on the control window, with its two advices.
        QVERIFY(gbooFormPatGenControlIsOpen && gbooFormPatGenLocatorIsOpen && loc()->isVisible());
        QCOMPARE(loc()->windowTitle(), QString("Screen Choice"));
        QCOMPARE(loc()->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(loc()->geometry().center(), c().geometry().center());
        QCOMPARE(loc()->LabelPatGenPatternLocatorAdvice1->text(),
                 QString("Move this Window to the Screen where you wish the test patterns to appear.\n\n"));
        QCOMPARE(loc()->LabelPatGenPatternLocatorAdvice2->text(),
                 QString("Click 'here' or press 'esc' to activate the pattern.\n\nClick again or press 'esc' to deactivate it."));
        QVERIFY(!gbooFormPatGenPictureIsOpen);
        QCOMPARE(sink.count(), 0);
    }

    // The screen choice opens in front of the control window and keeps the input until a
    // pattern window opens; then the control window takes clicks again.
    void screenChoiceIsAnsweredFirst()
    {
        ScriptedMessageSink sink;
        Open();
        QVERIFY(loc()->isVisible());
        QVERIFY(loc()->windowHandle());
        QCOMPARE(loc()->windowHandle()->transientParent(), c().windowHandle());
        QCOMPARE(QApplication::activeModalWidget(), loc());
        QTRY_COMPARE(QApplication::activeWindow(), loc());
        // A click through the window system, where blocked input is dropped.
        const auto clickPicture = [this](int n) {
            QWidget* b = c().btnPicture[size_t(n)];
            QTest::mouseClick(c().windowHandle(), Qt::LeftButton, {}, b->mapTo(&c(), b->rect().center()));
        };
        clickPicture(11);
        QVERIFY(!pic());
        const QPoint at = kScreen2.center();
        loc()->move(at);
        QTest::mouseClick(loc(), Qt::LeftButton);
        QVERIFY(pic());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(loc()->isVisible());
        QCOMPARE(loc()->pos(), at);
        QCOMPARE(pic()->screen()->geometry(), kScreen2);
        clickPicture(11);
        QCOMPARE(c().lngCurrentPatternNumber, 11L);
        // Shown again while the pattern window is open, it has nothing to wait for.
        loc()->close();
        QTRY_VERIFY(!loc());
        c().btnShowLocator->click();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(sink.count(), 0);
    }

    void storedModeAndSize()
    {
        head->settings().values["Settings/gbooPatGenVidLevels255_NotBroadcast"] = "False";
        head->settings().values["Settings/gdouSmBoxSize"] = "0.3";
        Open();
        QCOMPARE(c().windowTitle(), QString("Pattern Control of a Display thru the PC (Second) Video Port.  US Broadcast Video Levels 16-235."));
        QVERIFY(c().btnVidLevels235->isChecked());
        QCOMPARE(c().TextMinSliderVal->text(), QString("16"));
        QCOMPARE(c().TextMaxSliderVal->text(), QString("235"));
        QCOMPARE(c().Slider1->minimum(), 16);
        QCOMPARE(c().Slider1->maximum(), 235);
        QCOMPARE(c().TextSmBoxSize->text(), QString("30 %"));
        QCOMPARE(gdouSmBoxSize, 0.3);
    }

    // Stored values that are no number or no Boolean word read as their defaults.
    void unreadableStoredValues()
    {
        ScriptedMessageSink sink;
        head->settings().values["Settings/gbooPatGenVidLevels255_NotBroadcast"] = "perhaps";
        head->settings().values["Settings/gdouSmBoxSize"] = "half";
        Open();
        QVERIFY(gbooPatGenVidLevels255_NotBroadcast);
        QCOMPARE(gdouSmBoxSize, 0.5);
        QCOMPARE(c().TextSmBoxSize->text(), QString("50 %"));
        QCOMPARE(sink.count(), 0);
    }

    void boxSizeText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("size");
        QTest::newRow("120") << "120" << "50 %" << 0.5;
        QTest::newRow("-5") << "-5" << "50 %" << 0.5;
        QTest::newRow("100") << "100" << "100 %" << 1.0;
        QTest::newRow("0") << "0" << "0 %" << 0.0;
        QTest::newRow("letters, refused") << "abc" << "50 %" << 0.5;
        QTest::newRow("25 with sign") << "25%" << "25 %" << 0.25;
    }
    void boxSizeText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, size);
        ScriptedMessageSink sink;
        Open();
        c().TextSmBoxSize->setText(typed);
        QCOMPARE(c().TextSmBoxSize->text(), shown);
        QCOMPARE(sink.count(), typed == "abc" ? 1 : 0);
        QCOMPARE(gdouSmBoxSize, size);
        QCOMPARE(head->settings().values.value("Settings/gdouSmBoxSize").toDouble(), size);
        // The next pattern uses it: at 0 a one-pixel box.
        c().btnPicture_Click(21);
        const QImage mini = c().PictureMini->Image();
        int lit = 0;
        for (int y = 0; y < mini.height(); ++y)
            for (int x = 0; x < mini.width(); ++x)
                lit += mini.pixel(x, y) == qRgb(255, 255, 255);
        const int w = mini.width(), h = mini.height();
        const int side = [&](int n) { return int(std::nearbyint((1 + size) * (n - 1) / 2)) - int(std::nearbyint((1 - size) * (n - 1) / 2)) + 1; }(w);
        const int high = int(std::nearbyint((1 + size) * (h - 1) / 2)) - int(std::nearbyint((1 - size) * (h - 1) / 2)) + 1;
        QCOMPARE(lit, side * high);
    }

    void patternOnScreenTwo()
    {
        ScriptedMessageSink sink;
        Open();
        OpenPatternOn(kScreen2, 10);
        QVERIFY(gbooFormPatGenPictureIsOpen);
        QVERIFY(pic()->isMaximized());
        QCOMPARE(pic()->screen()->geometry(), kScreen2);
        QVERIFY(kScreen2.contains(pic()->geometry()));
        QVERIFY(Client().width() > kScreen2.width() - 10 && Client().height() > kScreen2.height() - 40);
        QCOMPARE(pic()->TestPatPicture->geometry(), QRect(QPoint(0, 0), Client()));
        QCOMPARE(pic()->windowTitle(), QString("Test Pattern. Place this window in the second PC display and maximize it."));
        QCOMPARE(Grab(pic()), Expected(10, Client()));
        QCOMPARE(c().PictureMini->Image(), Expected(10, c().PictureMini->Image().size()));
        // The chosen button is greyed, the others show the button face.
        QCOMPARE(Back(c().btnPicture[10]), 0x80000011L);
        QCOMPARE(Back(c().btnPicture[9]), 0x8000000FL);
        // A click on the pattern closes it; moved to screen 1 and reopened it opens there.
        QTest::mouseClick(pic()->TestPatPicture, Qt::LeftButton);
        QTRY_VERIFY(!pic());
        QVERIFY(!gbooFormPatGenPictureIsOpen && !gbooFormPatGenPictureInitialized);
        OpenPatternOn(kScreen1, 11);
        QCOMPARE(pic()->screen()->geometry(), kScreen1);
        QVERIFY(kScreen1.contains(pic()->geometry()));
        QCOMPARE(Grab(pic()), Expected(11, Client()));
        QCOMPARE(sink.count(), 0);
    }

    // A screen choice standing on no screen (a display unplugged): the primary one.
    void locatorOffEveryScreen()
    {
        Open();
        OpenPatternOn(QRect(-5000, -5000, 400, 300), 12);
        QCOMPARE(pic()->screen(), QGuiApplication::primaryScreen());
        QVERIFY(kScreen1.contains(pic()->geometry()));
    }

    void escapeToggles()
    {
        Open();
        loc()->move(kScreen2.topLeft() + QPoint(50, 50));
        for (QWidget* w : {static_cast<QWidget*>(loc()), static_cast<QWidget*>(&c())}) {
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(pic());
            QTRY_VERIFY(gbooFormPatGenPictureInitialized);
            QCOMPARE(pic()->screen()->geometry(), kScreen2);
            QTest::keyClick(w, Qt::Key_Escape);
            QTRY_VERIFY(!pic());
        }
        // Esc in the pattern window closes it too.
        QTest::keyClick(loc(), Qt::Key_Escape);
        QVERIFY(pic());
        QTest::keyClick(pic(), Qt::Key_Escape);
        QTRY_VERIFY(!pic());
        // A click on the screen choice opens it, a second only brings it forward.
        QTest::mouseClick(loc(), Qt::LeftButton);
        FormPatGenPicture* first = pic();
        QVERIFY(first);
        QTest::mouseClick(loc()->LabelPatGenPatternLocatorAdvice2, Qt::LeftButton);
        QCOMPARE(pic(), first);
    }

    void gunsAndModes()
    {
        Open();
        c().btnVidLevels235->setChecked(true);
        OpenPatternOn(kScreen2, 11);
        QCOMPARE(glngPatGenRedLevel, 235L);
        c().btnGun_Click(1);
        QCOMPARE(c().btnGun[1]->text(), QString("Green Off"));
        QCOMPARE(Back(c().btnGun[1]), 0x8000000FL);
        QCOMPARE(glngPatGenGreenLevel, 16L);
        // The redraw follows 50 ms later.
        QVERIFY(c().TimerPauseThenRedraw->isActive());
        QTRY_VERIFY(!c().TimerPauseThenRedraw->isActive());
        QCOMPARE(Grab(pic()).pixel(10, 10), qRgb(235, 16, 235));
        c().btnGun_Click(1);
        QCOMPARE(c().btnGun[1]->text(), QString("Green On"));
        QCOMPARE(glngPatGenGreenLevel, 235L);
        c().btnGun_Click(0);
        // A mode switch turns every gun on; the captions stay.
        c().btnVidLevels255->setChecked(true);
        QCOMPARE(glngPatGenRedLevel, 255L);
        QCOMPARE(glngPatGenRedBlack, 0L);
        QCOMPARE(c().btnGun[0]->text(), QString("Red Off"));
        QVERIFY(c().TimerPauseThenRedraw->isActive());
        QTRY_COMPARE(Grab(pic()).pixel(10, 10), qRgb(255, 255, 255));
        // The mode is stored only by the setup frame's Close.
        QVERIFY(!head->settings().values.contains("Settings/gbooPatGenVidLevels255_NotBroadcast"));
        c().mnuSetup->trigger();
        QVERIFY(c().FramePatGenSetup->isVisible());
        c().btnVidLevels235->setChecked(true);
        QVERIFY(!head->settings().values.contains("Settings/gbooPatGenVidLevels255_NotBroadcast"));
        c().btnCloseSetup->click();
        QVERIFY(c().FramePatGenSetup->isHidden());
        QCOMPARE(head->settings().values.value("Settings/gbooPatGenVidLevels255_NotBroadcast"), QString("False"));
    }

    void sliderShowsLevels()
    {
        Open();
        c().btnVidLevels235->setChecked(true);
        c().Slider1->setValue(100);
        QCOMPARE(c().TextSliderValue->text(), QString("100"));
        c().btnPicture_Click(9);
        QCOMPARE(c().Slider1->value(), 191);
        QCOMPARE(c().TextSliderValue->text(), QString("191"));
        c().btnPicture_Click(12);
        QCOMPARE(c().Slider1->value(), 235);
        c().btnPicture_Click(4);
        QCOMPARE(c().Slider1->value(), 235);
    }

    void boxPanelAndReading()
    {
        ScriptedMessageSink sink;
        ReadyForColourReadings();
        Open();
        OpenPatternOn(kScreen2, 21);
        QVERIFY(pic()->Frame_SmBoxDataAndControls->isVisible());
        QVERIFY(!c().findChild<QWidget*>("Frame_SmBoxDataAndControls"));
        QCOMPARE(pic()->TextSize[25]->text(), QString("25%"));
        QCOMPARE(pic()->TextColor[0]->text(), QString("W"));
        QCOMPARE(pic()->Text_xyY->text(), QString("x:      y:      Y:"));
        // R, then W: all guns on again, the box in white.
        QTest::mouseClick(pic()->TextColor[1], Qt::LeftButton);
        QCOMPARE(glngPatGenGreenLevel, 0L);
        QCOMPARE(pic()->TestPatPicture->Image().pixel(Client().width() / 2, Client().height() / 2), qRgb(255, 0, 0));
        QTest::mouseClick(pic()->TextColor[0], Qt::LeftButton);
        QCOMPARE(glngPatGenGreenLevel, 255L);
        QCOMPARE(pic()->TestPatPicture->Image().pixel(Client().width() / 2, Client().height() / 2), qRgb(255, 255, 255));
        QVERIFY(pic());   // a click on the panel does not close the window
        // 25 %: a quarter box; the stored size stays.
        QTest::mouseClick(pic()->TextSize[25], Qt::LeftButton);
        QCOMPARE(gdouSmBoxSize, 0.25);
        QVERIFY(!head->settings().values.contains("Settings/gdouSmBoxSize") ||
                head->settings().values.value("Settings/gdouSmBoxSize") == "0.5");
        QCOMPARE(c().TextSmBoxSize->text(), QString("50 %"));
        const QRect belowPanel(0, 100, Client().width(), Client().height() - 100);
        QCOMPARE(Grab(pic()).copy(belowPanel), Expected(21, Client()).copy(belowPanel));

        // Each reading of the simulated head is written into the panel.
        head->sim().setXYZ(95.05, 100, 108.91);
        MainForm().MeasureButtonActivated();
        const afrmMain& m = MainForm();
        QTRY_VERIFY(!m.txbVal1->text().isEmpty() && pic()->Text_xyY->text() != "x:      y:      Y:");
        QTRY_COMPARE(pic()->Text_xyY->text(), m.txbVal1->text() + "  " + m.txbVal2->text() + "  " + m.txbVal3->text());
        // Another pattern: the panel hides and the text is left alone.
        c().btnPicture_Click(11);
        QVERIFY(!pic()->Frame_SmBoxDataAndControls->isVisible());
        pic()->Text_xyY->setText("left alone");
        RunFor(400);
        QCOMPARE(pic()->Text_xyY->text(), QString("left alone"));
        MainForm().TurnOffMeasurementProcess();
        QCOMPARE(sink.count(), 0);
    }

    // In 16-235 mode a pattern that does not fill the picture stands on the mode's black
    // (16, 16, 16), from its first showing in a new pattern window on.
    void broadcastBlackUnderPatternsThatDoNotFill_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<bool>("cornerIsSurround");  // 6Box draws into its corners
        for (int p : {2, 3, 4, 5, 6, 7, 8, 19, 21})
            QTest::newRow(qPrintable(QString::number(p))) << p << (p != 19);
    }
    void broadcastBlackUnderPatternsThatDoNotFill()
    {
        QFETCH(int, pattern);
        QFETCH(bool, cornerIsSurround);
        ScriptedMessageSink sink;
        Open();
        c().btnVidLevels235->setChecked(true);
        OpenPatternOn(kScreen2, pattern);
        const QImage big = pic()->TestPatPicture->Image();
        if (cornerIsSurround)
            QCOMPARE(big.pixel(3, 3), qRgb(16, 16, 16));
        QCOMPARE(big, Expected(pattern, Client()));
        QCOMPARE(c().PictureMini->Image(), Expected(pattern, c().PictureMini->Image().size()));
        QCOMPARE(sink.count(), 0);
    }

    // "6Box" worked out pixel by pixel: six one-pixel borders at the edge, outermost first
    // white, red, green, blue, magenta, cyan, inside them the mode's black; in 16-235 mode
    // a full gun is 235 and an off gun 16.
    void sixBoxesPixelByPixel_data()
    {
        QTest::addColumn<bool>("broadcast");
        QTest::newRow("16-235") << true;
        QTest::newRow("0-255") << false;
    }
    void sixBoxesPixelByPixel()
    {
        QFETCH(bool, broadcast);
        ScriptedMessageSink sink;
        Open();
        if (broadcast)
            c().btnVidLevels235->setChecked(true);
        OpenPatternOn(kScreen2, 19);
        const int on = broadcast ? 235 : 255, off = broadcast ? 16 : 0;
        const QRgb border[6] = {qRgb(on, on, on), qRgb(on, off, off),  qRgb(off, on, off),
                                qRgb(off, off, on), qRgb(on, off, on), qRgb(off, on, on)};
        for (const QImage& img : {pic()->TestPatPicture->Image(), c().PictureMini->Image()}) {
            const int W = img.width(), H = img.height();
            QVERIFY(W > 20 && H > 20);
            for (int i = 0; i < 6; ++i) {
                QCOMPARE(img.pixel(i, H / 2), border[i]);           // left
                QCOMPARE(img.pixel(W - 1 - i, H / 3), border[i]);   // right
                QCOMPARE(img.pixel(W / 3, i), border[i]);           // top
                QCOMPARE(img.pixel(W / 3, H - 1 - i), border[i]);   // bottom
                QCOMPARE(img.pixel(i, i), border[i]);               // corner
            }
            QCOMPARE(img.pixel(6, H / 2), qRgb(off, off, off));
            QCOMPARE(img.pixel(W / 2, H / 2), qRgb(off, off, off));
        }
        QCOMPARE(sink.count(), 0);
    }

    // Each click on the box's colour or size redraws both pictures on the mode's black; the
    // preview keeps no larger old box.
    void boxPanelClicksRedrawBothOnTheModesBlack_data()
    {
        QTest::addColumn<bool>("broadcast");
        QTest::newRow("16-235") << true;
        QTest::newRow("0-255") << false;
    }
    void boxPanelClicksRedrawBothOnTheModesBlack()
    {
        QFETCH(bool, broadcast);
        ScriptedMessageSink sink;
        Open();
        if (broadcast)
            c().btnVidLevels235->setChecked(true);
        OpenPatternOn(kScreen2, 21);
        const QRgb black = broadcast ? qRgb(16, 16, 16) : qRgb(0, 0, 0);
        const QSize mini = c().PictureMini->Image().size();
        auto check = [&] {
            QCOMPARE(pic()->TestPatPicture->Image().pixel(3, 3), black);
            QCOMPARE(pic()->TestPatPicture->Image(), Expected(21, Client()));
            QCOMPARE(c().PictureMini->Image(), Expected(21, mini));
        };
        QTest::mouseClick(pic()->TextColor[1], Qt::LeftButton);
        check();
        QTest::mouseClick(pic()->TextSize[95], Qt::LeftButton);
        check();
        QTest::mouseClick(pic()->TextSize[25], Qt::LeftButton);
        check();
        QCOMPARE(gdouSmBoxSize, 0.25);
        QTest::mouseClick(pic()->TextColor[0], Qt::LeftButton);
        check();
        QCOMPARE(sink.count(), 0);
    }

    // A switch of level mode clears both pictures to the new black and redraws the pattern.
    void modeSwitchRedrawsOnTheNewBlack_data()
    {
        QTest::addColumn<bool>("broadcastFirst");
        QTest::newRow("16-235 to 0-255") << true;
        QTest::newRow("0-255 to 16-235") << false;
    }
    void modeSwitchRedrawsOnTheNewBlack()
    {
        QFETCH(bool, broadcastFirst);
        Open();
        if (broadcastFirst)
            c().btnVidLevels235->setChecked(true);
        OpenPatternOn(kScreen2, 4);  // Hatch
        if (broadcastFirst)
            c().btnVidLevels255->setChecked(true);
        else
            c().btnVidLevels235->setChecked(true);
        QTRY_VERIFY(!c().TimerPauseThenRedraw->isActive());
        QCOMPARE(pic()->TestPatPicture->Image().pixel(3, 3), broadcastFirst ? qRgb(0, 0, 0) : qRgb(16, 16, 16));
        QCOMPARE(pic()->TestPatPicture->Image(), Expected(4, Client()));
        QCOMPARE(c().PictureMini->Image(), Expected(4, c().PictureMini->Image().size()));
    }

    // On a 640x480 display the whole box panel lies in the client area, even under a frame
    // of 2 pixels on each side.
    void boxPanelFitsASmallDisplay()
    {
        Open();
        OpenPatternOn(kScreen3, 21);
        QCOMPARE(pic()->screen()->geometry(), kScreen3);
        QWidget* panel = pic()->Frame_SmBoxDataAndControls;
        QVERIFY(panel->isVisible());
        const QRect client(0, 0, kScreen3.width() - 4, kScreen3.height() - 4);
        QVERIFY2(client.contains(panel->geometry()), qPrintable(QStringLiteral("panel at %1,%2 %3x%4")
                                                                   .arg(panel->x()).arg(panel->y())
                                                                   .arg(panel->width()).arg(panel->height())));
        QVERIFY(pic()->rect().contains(panel->geometry()));
        for (QWidget* child : panel->findChildren<QWidget*>())
            QVERIFY2(panel->rect().contains(child->geometry()), qPrintable(child->objectName()));
        const QStringList problems = OverlapsAndCutCaptions(pic(), {"TestPatPicture"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        QDir out(QDir::temp().filePath("qcolorimeter-patgen-forms"));
        out.mkpath(".");
        pic()->grab().save(out.filePath("FormPatGenPicture-640x480.png"));
    }

    void flopBlinks()
    {
        Open();
        c().btnVidLevels235->setChecked(true);
        OpenPatternOn(kScreen2, 20);
        const QPoint ring(Client().width() / 5, Client().height() / 2);   // in the 1 % ring
        QCOMPARE(pic()->TestPatPicture->Image().pixel(ring), qRgb(18, 18, 18));
        QVERIFY(c().TimerPatternGenFlop->isActive());
        QCOMPARE(c().TimerPatternGenFlop->interval(), 750);
        c().TimerPatternGenFlop_Timer();
        QCOMPARE(pic()->TestPatPicture->Image().pixel(ring), qRgb(16, 16, 16));
        QVERIFY(c().TimerPatternGenFlop->isActive());
        c().TimerPatternGenFlop_Timer();
        QCOMPARE(pic()->TestPatPicture->Image().pixel(ring), qRgb(18, 18, 18));
        // Another pattern stops it; chosen again in the dark phase it starts with the rings.
        c().TimerPatternGenFlop_Timer();
        QCOMPARE(pic()->TestPatPicture->Image().pixel(ring), qRgb(16, 16, 16));
        c().btnPicture_Click(1);
        QVERIFY(!c().TimerPatternGenFlop->isActive());
        c().btnPicture_Click(20);
        QCOMPARE(pic()->TestPatPicture->Image().pixel(ring), qRgb(18, 18, 18));
        c().btnPicture_Click(1);
        // So does closing the pattern window: the next tick does not re-arm.
        c().btnPicture_Click(20);
        QVERIFY(c().TimerPatternGenFlop->isActive());
        pic()->close();
        QTRY_VERIFY(!pic());
        c().TimerPatternGenFlop_Timer();
        QVERIFY(!c().TimerPatternGenFlop->isActive());
    }

    void closingUnloadsAll()
    {
        Open();
        OpenPatternOn(kScreen2, 2);
        c().close();
        QTRY_VERIFY(!FormPatGenControl::Instance() && !pic() && !loc());
        QVERIFY(!gbooFormPatGenControlIsOpen && !gbooFormPatGenPictureIsOpen && !gbooFormPatGenLocatorIsOpen);
    }

    void formsLookRight()
    {
        Open();
        c().mnuSetup->trigger();
        OpenPatternOn(kScreen2, 21);
        QDir out(QDir::temp().filePath("qcolorimeter-patgen-forms"));
        out.mkpath(".");
        for (QWidget* w : {static_cast<QWidget*>(&c()), static_cast<QWidget*>(loc())}) {
            const QStringList problems = OverlapsAndCutCaptions(w, {});
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
            w->grab().save(out.filePath(w->objectName() + ".png"));
        }
        const QStringList problems = OverlapsAndCutCaptions(pic(), {"TestPatPicture"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        pic()->Frame_SmBoxDataAndControls->grab().save(out.filePath("Frame_SmBoxDataAndControls.png"));
    }

    // The program's exit unloads the control window, and with it the other two. (Last: the
    // main window's unload also closes the head's port.)
    void programExitUnloadsAll()
    {
        ScriptedMessageSink sink;
        Open();
        OpenPatternOn(kScreen2, 5);
        MainForm().Form_Unload();
        QTRY_VERIFY(!FormPatGenControl::Instance() && !pic() && !loc());
        QVERIFY(!gbooFormPatGenControlIsOpen && !gbooFormPatGenPictureIsOpen && !gbooFormPatGenLocatorIsOpen);
        for (const QString& text : sink.texts())
            QVERIFY2(!text.contains("NOT A PROBLEM"), qPrintable(text));
    }
};

int main(int argc, char** argv)
{
    // Three offscreen screens.
    QTemporaryDir dir;
    if (!UseOffscreenScreens(dir, {kScreen1, kScreen2, kScreen3}))
        return 2;
    QApplication app(argc, argv);
    TstPatGenWindows t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_patgenwindows.moc"
