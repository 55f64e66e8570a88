// Windows on a real X display under a window manager, as a new user sees them: a laptop
// screen (1366 x 768), a desk screen (1920 x 1080) and, for the gamma window's views, an
// 800 x 600 screen. Each screen size runs in a process of its own with its own Xvfb and
// openbox. Every window the menus open lies with its frame inside the work area, every
// control it shows is the widget found at its own centre (or scrolls into view), graph
// pages put no text over another or over a panel, and a prompt is the topmost window and
// answers a key. A picture of the screen is kept for each window, in the folder the test
// names as it starts.
#include "calfiles/frmCalFileRecall.h"
#include "colour/modGammaCode.h"
#include "flicker/modFFT_run.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "multihead/frmMultiColorimeters.h"
#include "multihead/frmMultiColorimetersSetup.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/FormPatGenLocator.h"
#include "patterns/FormPatGenPicture.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"
#include "platform/ScrolledContent.h"
#include "platform/SettingsStore.h"
#include "sim/SimDisplay.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"
#include "support/WindowOpeners.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QXmlStreamReader>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kScreenVariable[] = "WINDOWS_ON_X_SCREEN";
const QList<QSize> kScreens = {{1366, 768}, {1920, 1080}, {800, 600}};

afrmMain& f() { return MainForm(); }

// The gamma window's graph views: the page or the chart covers the window's controls, the
// data log among them.
const Opener kGraphView{"frmMeasGamma", {}, true, {"lstGammaData"}, {"picGamma", "picCIE2"}};

QString SizeText(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The window manager has framed the window and the frame has come to rest.
bool Framed(QWidget* w)
{
    if (!QTest::qWaitForWindowExposed(w, 5000))
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && (!w->windowHandle() || w->windowHandle()->frameMargins().isNull()))
        RunFor(20);
    RunFor(150);
    return w->windowHandle() && !w->windowHandle()->frameMargins().isNull();
}

// Where the window's form file places a control standing directly on the window; nothing for
// a control the form lays out.
std::optional<QPoint> DesignedPlace(const QString& window, const QString& control)
{
    const QDir src(QFINDTESTDATA("../../src"));
    for (const QString& area : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile form(src.filePath(area + "/" + window + ".ui"));
        if (!form.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&form);
        int depth = 0;   // of <widget>: the window is 1, its own controls 2
        bool inControl = false, inGeometry = false;
        QPoint at(-1, -1);
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"widget" && ++depth == 2)
                    inControl = xml.attributes().value("name") == control;
                else if (inControl && depth == 2 && xml.name() == u"property"
                         && xml.attributes().value("name") == u"geometry")
                    inGeometry = true;
                else if (inGeometry && xml.name() == u"x")
                    at.setX(xml.readElementText().toInt());
                else if (inGeometry && xml.name() == u"y")
                    at.setY(xml.readElementText().toInt());
            } else if (token == QXmlStreamReader::EndElement) {
                if (xml.name() == u"property" && inGeometry)
                    return at;
                if (xml.name() == u"widget" && depth-- == 2 && inControl)
                    return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

// A window whose content scrolls shows it where the form placed it: the topmost control of
// the content stands no lower in the window than in the form (the menu bar's band is not
// left above it).
QStringList BandAboveContent(QWidget& w)
{
    const QScrollArea* scroll = ContentScrollArea(w);
    if (!scroll || !scroll->widget())
        return {};
    const QWidget* top = nullptr;
    for (const QWidget* c : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isHidden() && (!top || c->y() < top->y()))
            top = c;
    const std::optional<QPoint> designed = top ? DesignedPlace(w.objectName(), top->objectName()) : std::nullopt;
    if (!designed)
        return {};
    const int shown = scroll->viewport()->mapTo(&w, QPoint()).y() + top->y();
    if (shown <= designed->y())
        return {};
    return {QStringLiteral("%1: %2 at %3 in the window, %4 px below its place in the form")
                .arg(w.objectName(), top->objectName()).arg(shown).arg(shown - designed->y())};
}

struct PageFaults {
    QStringList heading;   // a heading text over a panel or another text, a text over another panel
    QStringList labels;    // a panel's own texts over one another
};

// Texts of a graph page over one another, or over a panel they do not belong to (with
// `panels`: the gamut chart has none of its own).
PageFaults FaultsOfPage(const frmMeasGamma& g, bool panels = true)
{
    PageFaults out;
    const double px = PictureImage::kUnitsPerPixel / 2;   // less than half a pixel is no overlap
    auto box = [](const GammaDrawnText& t) { return QRectF(t.x, t.y, t.width, t.height); };
    auto overlaps = [px](const QRectF& a, const QRectF& b) {
        const QRectF i = a.intersected(b);
        return i.width() > px && i.height() > px;
    };
    const QVector<GammaDrawnText>& texts = g.drawnTexts;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].text.trimmed().isEmpty())
            continue;
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            if (!texts[j].text.trimmed().isEmpty() && overlaps(box(texts[i]), box(texts[j])))
                (texts[i].panel == 0 || texts[j].panel == 0 ? out.heading : out.labels)
                    << QStringLiteral("'%1' over '%2'").arg(texts[j].text, texts[i].text);
        for (const GammaDrawnPanel& p : g.drawnPanels)
            if (panels && p.panel != texts[i].panel && overlaps(box(texts[i]), p.rect))
                out.heading << QStringLiteral("'%1' over panel %2").arg(texts[i].text).arg(p.panel);
    }
    return out;
}

// `w` has the focus and stands above `under`, as the window manager says: not Qt's idea of it.
// The pattern control window and its screen choice, shown and framed; nullptr when either
// is not.
FormPatGenControl* ShownPatternControl()
{
    FormPatGenControl::Show();
    FormPatGenControl* control = FormPatGenControl::Instance();
    FormPatGenLocator* locator = FormPatGenLocator::Instance();
    return control && locator && Framed(control) && Framed(locator) ? control : nullptr;
}

// The pattern window set up and on top of every window, as the window manager stacks them.
bool PatternOnTop()
{
    const FormPatGenPicture* picture = FormPatGenPicture::Instance();
    return gbooFormPatGenPictureInitialized && picture && XvfbSession::StackingOrder().endsWith(quint64(picture->winId()));
}

bool InFrontWithFocus(QWidget* w, QWidget* under)
{
    const QList<quint64> stack = XvfbSession::StackingOrder();
    const qsizetype at = stack.indexOf(quint64(w->winId()));
    return XvfbSession::ActiveWindow() == quint64(w->winId()) && at >= 0 && at > stack.indexOf(quint64(under->winId()));
}

// The window's controls (the controls themselves, not the frames that group them) that a
// picture covers in part: each is either wholly under it or clear of it, on every edge.
QStringList ControlsCutBy(const QWidget& w, const QWidget& cover, const QString& view)
{
    QStringList out;
    const QRect covered = QRect(cover.mapTo(&w, QPoint()), cover.size()).intersected(w.rect());
    for (const QWidget* c : w.findChildren<QWidget*>()) {
        if (!c->isVisible() || c == &cover || cover.isAncestorOf(c) || c->objectName() == u"btnCloseGraph"
            || c->objectName() == u"menuBar" || c->objectName().isEmpty()
            || !c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            continue;
        if (const QWidget* bar = w.findChild<QWidget*>("menuBar"); bar && bar->isAncestorOf(c))
            continue;
        // Of each the part in the window.
        const QRect seen = QRect(c->mapTo(&w, QPoint()), c->size()).intersected(w.rect());
        if (seen.intersects(covered) && !covered.contains(seen))
            out << QStringLiteral("%1: %2 partly under %3").arg(view, c->objectName(), cover.objectName());
    }
    return out;
}

// The gamut chart: whole in the window, every text of it whole on it, and no control of the
// window cut by one of its edges.
QStringList ChartFaults(const frmMeasGamma& w)
{
    QStringList out;
    const QRect chart = w.picCIE2->geometry();
    if (!w.rect().contains(chart))
        out << QStringLiteral("view7: the chart %1,%2 %3x%4 past the window's edge").arg(chart.x()).arg(chart.y()).arg(chart.width()).arg(chart.height());
    const QRectF page(0, 0, chart.width() * PictureImage::kUnitsPerPixel, chart.height() * PictureImage::kUnitsPerPixel);
    for (const GammaDrawnText& t : w.drawnTexts)
        if (!t.text.trimmed().isEmpty() && !page.contains(QRectF(t.x, t.y, t.width, t.height)))
            out << QStringLiteral("view7: '%1' runs off the chart").arg(t.text);
    return out + ControlsCutBy(w, *w.picCIE2, "view7");
}

// Every text line of the gamut chart's heading as the screen shows it: judged from a grab of
// the X screen, not from the drawing code's record of its texts. A line is a band of rows
// with dark ink right of the chart's first third (the axis labels stand left of it), in the
// chart's upper half; it is whole when background stands between its last ink and the
// chart's right edge as seen, the window's and the screen's edges included.
QStringList LinesRunningOffTheRight(const QImage& grab, const QString& view)
{
    const auto ink = [&grab](int x, int y) {
        const QColor c = grab.pixelColor(x, y);
        return c.red() + c.green() + c.blue() < 3 * 96;
    };
    const auto rightmostInk = [&](int y) {
        for (int x = grab.width() - 1; x >= grab.width() / 3; --x)
            if (ink(x, y))
                return x;
        return -1;
    };
    QStringList out;
    int lines = 0;
    for (int y = 0; y < grab.height() / 2; ++y) {
        if (rightmostInk(y) < 0)
            continue;
        const int top = y;
        int right = -1;
        for (; y < grab.height() && rightmostInk(y) >= 0; ++y)
            right = std::max(right, rightmostInk(y));
        ++lines;
        if (right >= grab.width() - 3)
            out << QStringLiteral("%1: the heading's line at rows %2-%3 runs to the chart's right edge (its ink to %4 of %5 px)")
                       .arg(view).arg(top).arg(y - 1).arg(right + 1).arg(grab.width());
    }
    if (lines == 0)
        out << view + ": no heading on the chart";
    return out;
}

QStringList HeadingFaults(const frmMeasGamma& w)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect inside = XvfbSession::InsideOnScreen(w.winId());
    const QRect contents = w.picCIE2->contentsRect();
    const QRect chart(inside.topLeft() + w.picCIE2->mapTo(&w, contents.topLeft()), contents.size());
    const QRect seen = chart.intersected(inside).intersected(screen->geometry());
    if (seen.width() < chart.width() / 2 || seen.height() < chart.height() / 2)
        return {QStringLiteral("view7: the chart mostly out of sight")};
    return LinesRunningOffTheRight(screen->grabWindow(0, seen.x(), seen.y(), seen.width(), seen.height()).toImage(),
                                   "view7");
}


// The window's inside on the screen as the X server has it, once the window manager has
// done what the program asked: Qt's idea of the frame and the server's agree.
QPoint InsideOnX(QWidget& w)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && XvfbSession::FrameOnScreen(w.winId()) != w.frameGeometry())
        RunFor(50);
    RunFor(200);
    return XvfbSession::InsideOnScreen(w.winId()).topLeft();
}

// The window's shown controls that its foot or right edge cuts, or that lie past them: the
// window's inside as the X server has it, which is what shows. Panels the window keeps past
// its edge until it grows are left alone.
QStringList ControlsCutByTheWindowsEdge(QWidget& w, const QString& view, const QStringList& untilGrown = {})
{
    QStringList out;
    const QRect inside(QPoint(), XvfbSession::InsideOnScreen(w.winId()).size());
    if (inside.size() != w.size())
        out << QStringLiteral("%1: %2 is %3 inside on the screen, %4 to the program").arg(view, w.objectName(),
                                                                                    SizeText(inside.size()), SizeText(w.size()));
    for (const QWidget* c : w.findChildren<QWidget*>()) {
        if (!c->isVisible() || c->isWindow() || c->size().isEmpty() || c->objectName().isEmpty()
            || untilGrown.contains(c->objectName()))
            continue;
        // The menu bar folds what does not fit; what scrolls is cut by what holds it.
        bool held = false;
        for (const QWidget* p = c; p && p != &w && !held; p = p->parentWidget())
            held = qobject_cast<const QMenuBar*>(p) || (p != c && qobject_cast<const QAbstractScrollArea*>(p));
        if (held)
            continue;
        const QRect at(c->mapTo(&w, QPoint()), c->size());
        if (at.bottom() > inside.bottom() || at.right() > inside.right())
            out << QStringLiteral("%1: %2 at %3,%4 %5 cut by the window's edge (inside %6)")
                       .arg(view, c->objectName()).arg(at.x()).arg(at.y()).arg(SizeText(at.size()), SizeText(inside.size()));
    }
    return out;
}

// A window sized to the screen whose content scrolls although every shown control of it
// would fit the window: its scroll bars hide the content's edges for nothing.
QStringList NeedlessScrollBars(const QWidget& w, const QString& view)
{
    const QScrollArea* scroll = ContentScrollArea(w);
    if (!scroll || !scroll->widget())
        return {};
    QRect used;
    for (const QWidget* c : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isHidden())
            used |= c->geometry();
    const QSize room = scroll->size();
    const bool barShown = scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible();
    if (!barShown || used.right() >= room.width() || used.bottom() >= room.height())
        return {};
    return {QStringLiteral("%1: scroll bars over content whose controls fit %2 (they take %3,%4 %5)")
                .arg(view, SizeText(room)).arg(used.x()).arg(used.y()).arg(SizeText(used.size()))};
}

} // namespace

class TestWindowsOnX : public QObject {
    Q_OBJECT
    XvfbSession& x;
    const QSize screen;
    HeadOnComm1* head = nullptr;
    QDir pictures;

    bool Full() const { return screen.width() >= 1366; }

    void Picture(const QString& name)
    {
        RunFor(50);
        QGuiApplication::primaryScreen()->grabWindow(0).save(pictures.filePath(name + ".png"));
    }

    // The frame inside the work area and every shown control in sight: the faults.
    QStringList Faults(QWidget* w, const Opener& o = {})
    {
        QStringList out;
        if (!WorkArea().contains(w->frameGeometry()))
            out << Describe(w) + " outside the work area";
        for (const QString& c : ControlsOutOfReach(*w, o.untilGrown))
            out << w->objectName() + ": out of reach: " + c;
        for (const QString& c : ControlsCovered(*w, o))
            out << w->objectName() + ": " + c;
        out << BandAboveContent(*w);
        return out;
    }

    // The gamma window after a run of the simulated head reading the PC's own target;
    // `whileRunning` is handed the window once while the run measures.
    std::unique_ptr<frmMeasGamma> RunGamma(SimDisplay& display, std::unique_ptr<QObject>& coupling,
                                           ScriptedMessageSink& sink,
                                           std::function<void(frmMeasGamma&)> whileRunning = {})
    {
        head->resetForColour(sink);
        gD = kIdentityMatrix;
        gintCalFileNo = 1;
        glngNumberOfGammaSteps = glngGammaStepsInData = 8;
        glngTimeBetweenGammaSteps = 0;
        glngGammaThresholdVidCnt = 1;
        geNTSC_EBU_GamutCompare = 1;
        giMaxVideoLevel = 256;
        geVideoSource = 0;
        geGammaTestMode = 0;
        head->settings().values["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = "1";
        auto w = std::make_unique<frmMeasGamma>();
        w->Form_Load();
        w->show();
        if (!Framed(w.get()))
            return nullptr;
        coupling = display.coupleTarget(*w->picGammaTarget, head->sim());
        w->btnRunGammaRGBW->click();
        QElapsedTimer t;
        t.start();
        while (w->booGammaTestRunning && t.elapsed() < 90000) {
            QTest::qWait(5);
            // Once some steps are logged.
            if (whileRunning && w->lstGammaData->count() > 3) {
                whileRunning(*w);
                whileRunning = nullptr;
            }
        }
        RunFor(100);
        if (w->booGammaTestRunning || !w->btnShowGammaAnd_xyGraph->isEnabled())
            return nullptr;
        return w;
    }

    // The frame as the window manager has it, not Qt's idea of it (which can keep a place
    // the window manager refused to a maximised window).
    void FrameInsideTheWorkArea(const QWidget& w, const QString& view, QStringList& faults)
    {
        const QRect frame = XvfbSession::FrameOnScreen(w.winId());
        if (!WorkArea().contains(frame))
            faults << QStringLiteral("%1: the frame at %2,%3 %4x%5 on the screen, outside the work area %6x%7")
                          .arg(view).arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                          .arg(WorkArea().width()).arg(WorkArea().height());
    }

    // `faults`: what the page must not have.
    void CheckGraphView(frmMeasGamma& w, const QString& name, QStringList& faults)
    {
        RunFor(300);
        Picture(name);
        FrameInsideTheWorkArea(w, name, faults);
        for (const QString& c : ControlsOutOfReach(w, kGraphView.untilGrown))
            faults << name + ": out of reach: " + c;
        faults << ControlsCutBy(w, *w.picGamma, name);
        faults << ControlsCutByTheWindowsEdge(w, name, kGraphView.untilGrown);
        const PageFaults page = FaultsOfPage(w);
        for (const QString& p : page.heading + page.labels)
            faults << name + ": " + p;
        // The page is what shows where each panel and each text is drawn (its own close
        // button aside).
        for (const GammaDrawnPanel& p : w.drawnPanels) {
            const QPoint centre = (p.rect.center() / PictureImage::kUnitsPerPixel).toPoint();
            QWidget* found = w.childAt(w.picGamma->mapTo(&w, centre));
            if (found != w.picGamma)
                faults << QStringLiteral("%1: panel %2 under %3").arg(name).arg(p.panel).arg(found ? found->objectName() : "nothing");
        }
        for (const GammaDrawnText& t : w.drawnTexts) {
            if (t.text.trimmed().isEmpty())
                continue;
            const QRectF box(t.x, t.y, t.width, t.height);
            const QPoint centre = (box.center() / PictureImage::kUnitsPerPixel).toPoint();
            QWidget* found = w.childAt(w.picGamma->mapTo(&w, centre));
            if (found != w.picGamma && found != w.btnCloseGraph)
                faults << QStringLiteral("%1: '%2' under %3").arg(name, t.text, found ? found->objectName() : "nothing");
        }
    }

    // The gamut chart as printed (to the PDF file, no printer being set up), its page
    // rendered: every heading line whole on the page.
    QStringList PrintedChartFaults(frmMeasGamma& w, ScriptedMessageSink& sink)
    {
        const QString pdf = PicturePrinter::PdfFallbackPath();
        QFile::remove(pdf);
        const qsizetype said = sink.texts().size();
        w.PrintGammaGraph(7);
        // The notice that the page went out stands over the chart for a while: the user's wait.
        w.timerPrintingData_Timer();
        if (sink.texts().size() != said || !QFileInfo::exists(pdf))
            return {"printed view7: no page; " + sink.texts().mid(said).join(" | ")};
        const QString png = QDir(QDir::tempPath()).filePath("windowsonx-view7-page");
        if (QProcess::execute("pdftoppm", {"-r", "60", "-singlefile", "-png", pdf, png}) != 0)
            return {"printed view7: the page could not be rendered"};
        const QImage page(png + ".png");
        QFile::copy(png + ".png", pictures.filePath("printed-view7.png"));
        QFile::remove(png + ".png");
        return LinesRunningOffTheRight(page, "printed view7");
    }

    // Shown captions whose box is hidden.
    static QStringList CaptionsWithoutTheirBox(frmMeasGamma& w, const QString& view)
    {
        QStringList out;
        const std::pair<QWidget*, QList<QWidget*>> boxes[] = {{w.textGammaVidCntThreshold, {w.Label20, w.Label18}},
                                                              {w.textUserGraphNotes, {w.Label15}}};
        for (const auto& [box, captions] : boxes)
            for (QWidget* c : captions)
                if (c->isVisible() && !box->isVisible())
                    out << QStringLiteral("%1: caption %2 shown, %3 hidden").arg(view, c->objectName(), box->objectName());
        return out;
    }

public:
    TestWindowsOnX(XvfbSession& session, QSize size) : x(session), screen(size) {}

private slots:
    void initTestCase()
    {
        QVERIFY2(x.StartWindowManager(), qPrintable(x.why()));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
        pictures.setPath(QCoreApplication::applicationDirPath() + "/window-pictures/" + SizeText(screen));
        pictures.removeRecursively();
        QVERIFY(pictures.mkpath("."));
        std::printf("Pictures of the windows at %s: %s\n", qPrintable(SizeText(screen)), qPrintable(pictures.absolutePath()));
        std::fflush(stdout);
    }
    void cleanupTestCase()
    {
        f().hide();
        delete head;
    }

    // On a first start, the main window's frame (the window manager's part counted) lies
    // inside the work area.
    void mainWindowFrameInsideTheWorkArea()
    {
        ScriptedMessageSink sink;
        f().show();
        QVERIFY(Framed(&f()));
        QTRY_VERIFY_WITH_TIMEOUT(!f().tmrStartupPause->isActive(), 5000);
        RunFor(300);
        Picture("afrmMain");
        QVERIFY2(WorkArea().contains(f().frameGeometry()), qPrintable(Describe(&f()) + " in " + SizeText(WorkArea().size())));
    }

    // The main window holds all it shows: after start-up and after each size command that
    // fits it to the screen, no control is cut by the window's foot or right edge (the
    // window's inside as the X server has it), and the frame lies inside the work area.
    void mainWindowHoldsItsControls()
    {
        ScriptedMessageSink sink;
        const double factor = gsinSizeFactor;
        f().show();
        QVERIFY(Framed(&f()));
        QTRY_VERIFY_WITH_TIMEOUT(!f().tmrStartupPause->isActive(), 5000);
        QStringList faults;
        const auto check = [&](const QString& after) {
            InsideOnX(f());
            Picture("afrmMain-" + after);
            faults << ControlsCutByTheWindowsEdge(f(), after);
            FrameInsideTheWorkArea(f(), after, faults);
        };
        check("start-up");
        sink.clear();   // a first start's own notes
        const auto chart = [](QAbstractButton* b) { return [b] { b->click(); }; };
        const auto command = [](QAction* a) { return [a] { a->trigger(); }; };
        const struct {
            std::function<void()> give;
            const char* name;
        } commands[] = {{command(f().mnuAdjustMainFormToScreenSize), "fill-to-screen-width"},
                        {chart(f().btn_CIE_BarChart), "bars"},
                        {chart(f().btn_CIE_MagnifiedChart), "zoom"},
                        {chart(f().btnCIE_ThreeChart), "three-charts"},
                        {chart(f().btn_CIE_BigChart), "cie"},
                        {command(f().mnuWindowSmaller), "smaller"},
                        {command(f().mnuWindowLarger), "larger"},
                        {command(f().mnuFillUpEntireScreen), "fill-screen"},
                        {command(f().mnuDefaultSize), "normal-size"},
                        {command(f().mnuSmall), "small"},
                        {command(f().mnuAdjustMainFormToScreenSize), "fill-to-screen-width-again"}};
        for (const auto& c : commands) {
            c.give();
            check(c.name);
        }
        gsinSizeFactor = factor;
        f().RescaleMainFormToSizeFactor();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        QVERIFY2(sink.texts().isEmpty(), qPrintable(sink.texts().join(" | ")));
    }

    // The other windows the program sizes to the screen hold their controls too, on every
    // screen size.
    void screenSizedWindowsHoldTheirControls()
    {
        QStringList faults;
        for (const Opener& o : Openers()) {
            if (QByteArray(o.window) != "FormCalFileMakeGeneral" && QByteArray(o.window) != "frmMeasGamma")
                continue;
            OpenCheckAndClose(o, [&](QWidget* w) {
                if (!Framed(w))
                    faults << QString(o.window) + " not framed";
                InsideOnX(*w);
                Picture(w->objectName() + "-edges");
                faults << ControlsCutByTheWindowsEdge(*w, o.window, o.untilGrown);
                faults << NeedlessScrollBars(*w, o.window);
                FrameInsideTheWorkArea(*w, o.window, faults);
            });
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // Cal File Recall widened by "Show White Spec and Matrix": its frame, as the window manager
    // has it, stays inside the work area and every control it shows is in reach, on every
    // screen size (at 800 x 600 wider than the screen: its content scrolls).
    void calFileRecallWidenedStaysOnTheScreen()
    {
        QStringList faults;
        bool opened = false;
        for (const Opener& o : Openers()) {
            if (QByteArray(o.window) != "frmCalFileRecall")
                continue;
            OpenCheckAndClose(o, [&](QWidget* w) {
                opened = true;
                if (!Framed(w))
                    faults << QString(o.window) + " not framed";
                auto* recall = qobject_cast<frmCalFileRecall*>(w);
                if (!recall)
                    return;
                recall->btnShowWhiteSpecAndMatrixForThisFile->click();
                InsideOnX(*w);
                Picture("frmCalFileRecall-widened");
                FrameInsideTheWorkArea(*w, "widened", faults);
                for (const QString& c : ControlsOutOfReach(*w, {}))
                    faults << "widened: out of reach: " + c;
            });
        }
        QVERIFY(opened);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    void everyWindowInSight()
    {
        if (!Full())
            QSKIP("the graph views alone on this screen");
        QStringList faults;
        QStringList seen;
        for (const Opener& o : Openers()) {
            auto check = [&](QWidget* w) {
                seen << w->objectName();
                if (!Framed(w))
                    faults << QString(o.window) + " not framed";
                const QString name = seen.count(w->objectName()) > 1 ? w->objectName() + "-2" : w->objectName();
                Picture(name);
                if (!WorkArea().contains(w->frameGeometry()))
                    faults << Describe(w) + " outside the work area";
                // Every shown control in sight: the indicators, the folded test frame's
                // buttons and the station window's lowest boxes among them.
                faults << Faults(w, o).filter(QRegularExpression(": "));
            };
            OpenCheckAndClose(o, check);
            QVERIFY2(seen.contains(o.window), o.window);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // The data logging window on each screen, for colour and for flicker (the widest, with
    // its range frames): its log list takes the height the window has below the header (five
    // lines and more even at 800 x 600), the save message line just under it, in the window,
    // with no more than a margin below it; the frame in the work area, every control in reach.
    void dataLogListFillsTheWindow_data()
    {
        QTest::addColumn<bool>("flicker");
        QTest::newRow("colour") << false;
        QTest::newRow("flicker") << true;
    }
    void dataLogListFillsTheWindow()
    {
        QFETCH(bool, flicker);
        gbooFFT_WindowShowing = gbooFlickerRunning = flicker;
        const auto colourAgain = qScopeGuard([] { gbooFFT_WindowShowing = gbooFlickerRunning = false; });
        const QString name = QStringLiteral("frmSinglePointDataLogging-log-%1").arg(flicker ? "flicker" : "colour");
        Opener logging;
        for (const Opener& o : Openers())
            if (QString(o.window) == "frmSinglePointDataLogging")
                logging = o;
        QVERIFY(logging.open);
        QStringList faults;
        OpenCheckAndClose(logging, [&](QWidget* w) {
            QVERIFY(Framed(w));
            RunFor(300);
            InsideOnX(*w);
            Picture(name);
            FrameInsideTheWorkArea(*w, name, faults);
            faults << Faults(w);
            faults << ControlsCutByTheWindowsEdge(*w, name);
            auto* list = w->findChild<QTableView*>("ListBoxDataLog");
            auto* message = w->findChild<QLineEdit*>("TextSaveDataToFileMsgBox");
            QVERIFY(list && message);
            const int lines = list->viewport()->height() / std::max(1, list->verticalHeader()->defaultSectionSize());
            if (lines < 5)
                faults << QStringLiteral("the log list %1 lines tall").arg(lines);
            // Below the message line only a margin stays empty.
            const QRect msg(message->mapTo(w, QPoint()), message->size());
            const int below = w->height() - msg.bottom();
            if (!w->rect().contains(msg))
                faults << QStringLiteral("the message line at %1 out of the window's %2").arg(msg.bottom()).arg(w->height());
            else if (below > 16)
                faults << QStringLiteral("%1 px empty below the message line").arg(below);
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // The station's setup window, opened from the station as the user opens it, on each
    // screen: the limit rows of every box the layout tests shown one under the other, each
    // seen on the screen (scrolled to where the window is too small), nothing over another,
    // no caption cut, nothing past the window's edge.
    void stationSetupShowsItsRows_data()
    {
        QTest::addColumn<long>("layout");
        QTest::addColumn<bool>("flicker");
        QTest::addColumn<int>("rows");
        QTest::newRow("nine boxes, colour") << 6L << false << 9;
        QTest::newRow("five boxes, flicker") << 3L << true << 5;
    }
    void stationSetupShowsItsRows()
    {
        QFETCH(long, layout);
        QFETCH(bool, flicker);
        QFETCH(int, rows);
        const QString name = QStringLiteral("frmMultiColorimetersSetup-layout%1-%2").arg(layout).arg(flicker ? "flicker" : "colour");
        SaveSetting("Settings", "MultiColorimeterTestProbeQty", QString::number(layout));
        const Opener station{"frmMultiColorimeters", [flicker] {
                                 if (flicker)
                                     f().mnuFFT_RippleAdjust_Click();
                                 else
                                     f().mnuMultipleColorimeters_Click();
                             }};
        QStringList faults;
        bool seen = false;
        OpenCheckAndClose(station, [&](QWidget* s) {
            if (!Framed(s))
                faults << "the station not framed";
            OnNextModal([&](QWidget* w) {
                seen = true;
                auto* setup = qobject_cast<frmMultiColorimetersSetup*>(w);
                if (!Framed(w) || !setup) {
                    faults << "the setup window not framed";
                    return;
                }
                InsideOnX(*w);
                Picture(name);
                FrameInsideTheWorkArea(*w, name, faults);
                faults << Faults(w);
                faults << ControlsCutByTheWindowsEdge(*w, name);
                for (const QString& c : OverlapsAndCutCaptions(w, {"frameMultiClmtr"}))
                    faults << name + ": " + c;
                // Each shown row's name box, scrolled into view, is what the screen shows at
                // its place: its own white field, under nothing.
                int shown = 0;
                QScrollArea* scroll = ContentScrollArea(*w);
                for (int k = 1; k <= kStationBoxes; ++k) {
                    QLineEdit* box = setup->text_BoxName[k];
                    if (!box->isVisible())
                        continue;
                    ++shown;
                    if (scroll)
                        scroll->ensureWidgetVisible(box);
                    RunFor(50);
                    const QPoint at = box->mapToGlobal(QPoint(box->width() / 2, 4));
                    const QColor c = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
                    if (c != box->palette().color(QPalette::Base))
                        faults << QStringLiteral("%1: the name box of box %2 not seen at %3,%4 (%5 there)")
                                      .arg(name).arg(k).arg(at.x()).arg(at.y()).arg(c.name());
                }
                if (shown != rows)
                    faults << QStringLiteral("%1: %2 limit rows shown, %3 boxes tested").arg(name).arg(shown).arg(rows);
                w->close();
            });
            qobject_cast<frmMultiColorimeters*>(s)->mnuMultiColorimeterSetup_Click();
        });
        QVERIFY(seen);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // The graph views after a run: the window in sight, the page in front of the target,
    // no text over another or over a panel, on flat data too; Close Graph puts the window
    // back where it was.
    void gammaGraphViews()
    {
        ScriptedMessageSink sink;
        SimDisplay display;
        std::unique_ptr<QObject> coupling;
        std::unique_ptr<frmMeasGamma> win = RunGamma(display, coupling, sink);
        QVERIFY2(win, qPrintable(sink.texts().join(" | ")));
        frmMeasGamma& w = *win;
        // A note as a user writes one, longer than a heading line.
        w.textUserGraphNotes->setText("review note: the panel's left edge looks warm at the lowest levels, "
                                      "checked twice against the reference");
        QStringList faults;
        faults << Faults(&w, kGraphView);
        Picture("frmMeasGamma-run");
        // Where the window manager has the frame, not Qt's idea of it.
        const auto place = [&w] { return XvfbSession::FrameOnScreen(w.winId()).topLeft(); };
        const QPoint before = place();
        const auto backInPlace = [&](const QString& view) {
            // The window manager's answer comes late on a busy machine: wait for the place to hold.
            for (int waited = 0; waited < 3500 && (place() - before).manhattanLength() > 2; waited += 50)
                RunFor(50);
            RunFor(300);
            const QPoint now = place();
            if ((now - before).manhattanLength() > 2)
                faults << QStringLiteral("after Close Graph of %1 at %2,%3, before at %4,%5").arg(view)
                             .arg(now.x()).arg(now.y()).arg(before.x()).arg(before.y());
        };
        const struct {
            QPushButton* button;
            const char* name;
        } views[] = {{w.btnShowGammaAnd_xyGraph, "view3"}, {w.btnShowLogYandGamma, "view4"},
                     {w.btnShowGammaAndDeltaY, "view5"}, {w.btnShowGammaAndDeltaYpercent, "view6"}};
        for (const auto& v : views) {
            v.button->click();
            CheckGraphView(w, QStringLiteral("frmMeasGamma-%1").arg(v.name), faults);
            w.btnCloseGraph->click();
            backInPlace(v.name);
        }
        // Flat data: every white step nearly the same; the white panel's Y-axis labels apart.
        const double top = gYGammaVal[0][0];
        for (long i = 0; i <= glngGammaStepsInData; ++i)
            gYGammaVal[0][i] = top * (1 - 0.0005 * double(i));
        w.btnShowGammaAnd_xyGraph->click();
        CheckGraphView(w, "frmMeasGamma-view3-flat", faults);
        QRectF white;
        for (const GammaDrawnPanel& p : w.drawnPanels)
            if (p.panel == 1)
                white = p.rect;
        QList<QRectF> axis;
        for (const GammaDrawnText& t : w.drawnTexts)
            if (t.panel == 1 && t.x + t.width <= white.left() && !t.text.trimmed().isEmpty())
                axis << QRectF(t.x, t.y, t.width, t.height);
        for (qsizetype i = 0; i < axis.size(); ++i)
            for (qsizetype j = i + 1; j < axis.size(); ++j)
                if (axis[i].intersected(axis[j]).height() > PictureImage::kUnitsPerPixel / 2)
                    faults << "flat data: Y-axis labels of the white panel over each other";
        w.btnCloseGraph->click();
        backInPlace("view3, flat data");
        // The gamut chart, whole on the screen.
        w.btnShowNTSC_RGB_graph->click();
        RunFor(300);
        Picture("frmMeasGamma-view7");
        FrameInsideTheWorkArea(w, "view7", faults);
        faults << ChartFaults(w);
        faults << HeadingFaults(w);
        faults << ControlsCutByTheWindowsEdge(w, "view7", kGraphView.untilGrown);
        for (const QString& c : ControlsOutOfReach(w, kGraphView.untilGrown))
            faults << "view7: out of reach: " + c;
        faults << CaptionsWithoutTheirBox(w, "view7");
        faults << PrintedChartFaults(w, sink);
        w.btnCloseGraph->click();
        backInPlace("view7");
        faults << CaptionsWithoutTheirBox(w, "after view7");
        // A note longer than the chart has room for above its legend, even in its smallest
        // type: the chart's texts stay apart, on the chart.
        const QString note = w.textUserGraphNotes->text();
        w.textUserGraphNotes->setText(QString(note + "; ").repeated(5));
        w.btnShowNTSC_RGB_graph->click();
        RunFor(300);
        Picture("frmMeasGamma-view7-long-note");
        faults << ChartFaults(w);
        faults << HeadingFaults(w);
        const PageFaults chart = FaultsOfPage(w, false);
        for (const QString& p : chart.heading + chart.labels)
            faults << "view7, long note: " + p;
        w.btnCloseGraph->click();
        backInPlace("view7, long note");
        w.textUserGraphNotes->setText(note);
        // A graph page after the gamut chart: nothing the chart raised stands over it.
        w.btnShowGammaAnd_xyGraph->click();
        CheckGraphView(w, "frmMeasGamma-view3-after-view7", faults);
        w.btnCloseGraph->click();
        backInPlace("view3 after view7");
        // The data log, readable, its buttons whole.
        w.btnShowData->click();
        RunFor(300);
        Picture("frmMeasGamma-datalog");
        faults << ControlsCutByTheWindowsEdge(w, "data log");
        for (QWidget* c : {static_cast<QWidget*>(w.lstGammaData), static_cast<QWidget*>(w.btnSaveToText),
                           static_cast<QWidget*>(w.btnPrintData)})
            if (!w.rect().contains(c->geometry()))
                faults << "data log: " + c->objectName() + " cut";
        if (w.lstGammaData->width() < 300)
            faults << QStringLiteral("data log %1 px wide").arg(w.lstGammaData->width());
        coupling.reset();
        w.close();
        win.reset();
        MainForm().TurnOffMeasurementProcess();
        RunFor(50);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // The data log opened while a run measures leaves the target to the run: the PC's own
    // target, which the head reads, stays in sight, where it was on the screen, with nothing
    // over it.
    void dataLogLeavesTheTargetToARun()
    {
        ScriptedMessageSink sink;
        SimDisplay display;
        std::unique_ptr<QObject> coupling;
        QStringList faults;
        auto targetInSight = [&](frmMeasGamma& w) {
            // On the screen, from the window's place as the X server has it.
            const QPoint before = InsideOnX(w) + w.picGammaTarget->mapTo(&w, QPoint());
            w.btnShowData->click();
            const QPoint after = InsideOnX(w) + w.picGammaTarget->mapTo(&w, QPoint());
            Picture("frmMeasGamma-datalog-running");
            const QWidget* target = w.picGammaTarget;
            const QWidget* found = w.childAt(target->mapTo(&w, target->rect().center()));
            if (!target->isVisible() || found != target)
                faults << QStringLiteral("the target under %1 while the run measures").arg(found ? found->objectName() : "nothing");
            if (after != before)
                faults << QStringLiteral("the target moved on the screen from %1,%2 to %3,%4 while the run measures")
                              .arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y());
            // Stop and the log's own button stay in reach.
            for (QWidget* c : {static_cast<QWidget*>(w.btnStopGammaTest), static_cast<QWidget*>(w.btnShowData)})
                if (w.childAt(c->mapTo(&w, c->rect().center())) != c)
                    faults << "data log during the run: " + c->objectName() + " covered";
            if (!w.lstGammaData->isVisible())
                faults << "the data log not shown";
            for (const QWidget* c : {static_cast<QWidget*>(w.lstGammaData), static_cast<QWidget*>(w.btnSaveToText),
                                     static_cast<QWidget*>(w.btnPrintData)})
                if (!w.rect().contains(c->geometry()))
                    faults << "data log during the run: " + c->objectName() + " cut";
            if (w.btnPrintData->geometry().intersects(w.btnSaveToText->geometry())
                || w.lstGammaData->geometry().intersects(w.btnPrintData->geometry()))
                faults << "data log during the run: its buttons over each other or over the log";
        };
        std::unique_ptr<frmMeasGamma> win = RunGamma(display, coupling, sink, targetInSight);
        QVERIFY2(win, qPrintable(sink.texts().join(" | ")));
        coupling.reset();
        win->close();
        win.reset();
        MainForm().TurnOffMeasurementProcess();
        RunFor(50);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // The screen choice opens in front of the pattern control window it belongs to and
    // answers Escape (which opens the pattern).
    void screenChoiceInFront()
    {
        if (!Full())
            QSKIP("the graph views alone on this screen");
        ScriptedMessageSink sink;
        FormPatGenControl* control = ShownPatternControl();
        QVERIFY(control);
        FormPatGenLocator* locator = FormPatGenLocator::Instance();
        RunFor(300);
        Picture("FormPatGenLocator");
        const QPoint centre = locator->frameGeometry().center();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::topLevelAt(centre), static_cast<QWidget*>(locator), 3000);
        QVERIFY(!gbooFormPatGenPictureIsOpen);
        // Through the X server, as the keyboard would: only the window in focus gets it.
        QString why;
        QVERIFY2(XvfbSession::PressKey("Escape", &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(gbooFormPatGenPictureIsOpen, 3000);
        FormPatGenPicture::Unload();
        control->close();
        RunFor(100);
        QVERIFY(!gbooFormPatGenControlIsOpen);
    }

    // The screen choice stays in front of the pattern control window it belongs to, also
    // after a pattern was chosen there with a click, and asked for again it comes in front
    // with the focus: as the window manager reports it, keys and clicks through the X server.
    void screenChoiceStaysInFrontOfTheControlWindow()
    {
        ScriptedMessageSink sink;
        FormPatGenControl* control = ShownPatternControl();
        QVERIFY(control);
        FormPatGenLocator* locator = FormPatGenLocator::Instance();
        QTRY_VERIFY_WITH_TIMEOUT(InFrontWithFocus(locator, control), 3000);
        // The first pattern by Escape, closed again by Escape.
        QString why;
        QVERIFY2(XvfbSession::PressKey("Escape", &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(PatternOnTop(), 5000);
        QVERIFY2(XvfbSession::PressKey("Escape", &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(!gbooFormPatGenPictureIsOpen, 3000);
        // A pattern chosen with a click on the control window, closed with a click on it.
        const QLabel* choice = nullptr;
        for (const QLabel* b : control->btnPicture)
            if (!choice && b->isVisible() && !locator->frameGeometry().intersects(QRect(b->mapToGlobal(QPoint()), b->size())))
                choice = b;
        QVERIFY(choice);
        QVERIFY2(XvfbSession::ClickAt(choice->mapToGlobal(choice->rect().center()), &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(PatternOnTop(), 5000);
        Picture("FormPatGenPicture");
        FormPatGenPicture* picture = FormPatGenPicture::Instance();
        QVERIFY2(XvfbSession::ClickAt(picture->mapToGlobal(picture->rect().center()), &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(!gbooFormPatGenPictureIsOpen, 3000);
        // As the window manager restacks them: judged when it has, not after a fixed pause.
        const auto choiceInFront = [&] {
            const QList<quint64> stack = XvfbSession::StackingOrder();
            return stack.indexOf(quint64(locator->winId())) > stack.indexOf(quint64(control->winId()));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(choiceInFront(), "the screen choice behind the control window", 5000);
        Picture("FormPatGenLocator-after-a-pattern");
        // Asked for again: in front, with the focus, and Escape there opens the pattern.
        QVERIFY2(XvfbSession::ClickAt(control->btnShowLocator->mapToGlobal(control->btnShowLocator->rect().center()), &why),
                 qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(InFrontWithFocus(locator, control), 3000);
        QVERIFY2(XvfbSession::PressKey("Escape", &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(PatternOnTop(), 5000);
        FormPatGenPicture::Unload();
        control->close();
        RunFor(100);
        QVERIFY(!gbooFormPatGenControlIsOpen);
    }

    // The pattern window fills the screen it opens on, its frame included: the pattern
    // reaches every edge, on every screen size.
    void patternWindowFillsTheScreen()
    {
        ScriptedMessageSink sink;
        FormPatGenControl* control = ShownPatternControl();
        QVERIFY(control);
        // The cross, corner to corner: the grab shows whether it reaches every edge.
        control->btnPicture_Click(3);
        QTRY_VERIFY_WITH_TIMEOUT(gbooFormPatGenPictureInitialized, 5000);
        FormPatGenPicture* picture = FormPatGenPicture::Instance();
        QVERIFY(picture);
        QVERIFY(Framed(picture));
        // The frame as the window manager has it.
        QTRY_COMPARE_WITH_TIMEOUT(XvfbSession::FrameOnScreen(picture->winId()), QGuiApplication::primaryScreen()->geometry(), 5000);
        // The picture is as large as the window's inside, which shows it to every edge.
        QTRY_COMPARE_WITH_TIMEOUT(QSize(int(glngPatGenPicWidth[0]), int(glngPatGenPicHeight[0])),
                                  picture->size() * picture->devicePixelRatio(), 3000);
        QCOMPARE(picture->TestPatPicture->geometry(), picture->rect());
        RunFor(200);
        Picture("FormPatGenPicture-full");
        FormPatGenPicture::Unload();
        control->close();
        RunFor(100);
    }

    // A run shows the pattern while the user works in another program: the pattern, which
    // the head reads, comes in front of that program's window all the same.
    void patternInFrontOfTheProgramInUse()
    {
        ScriptedMessageSink sink;
        FormPatGenControl* control = ShownPatternControl();
        QVERIFY(control);
        const QList<quint64> ours = XvfbSession::StackingOrder();
        QProcess other;
        other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+20+20"),
                                                  QStringLiteral("another program")});
        QVERIFY2(other.waitForStarted(5000), qPrintable(other.errorString()));
        const auto kill = qScopeGuard([&other] {
            other.kill();
            other.waitForFinished(3000);
        });
        quint64 otherWindow = 0;
        const auto shown = [&] {
            for (quint64 id : XvfbSession::StackingOrder())
                if (!ours.contains(id))
                    otherWindow = id;
            return otherWindow != 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);
        // The user clicks into it: the focus, and the newest user action, are there.
        QString why;
        QTRY_VERIFY_WITH_TIMEOUT(!XvfbSession::FrameOnScreen(otherWindow).isEmpty(), 5000);
        QVERIFY2(XvfbSession::ClickAt(XvfbSession::FrameOnScreen(otherWindow).center(), &why), qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(XvfbSession::ActiveWindow(), otherWindow, 5000);
        // The run's pattern, with no action of the user in this program.
        control->btnPicture_Click(3);
        QTRY_VERIFY2_WITH_TIMEOUT(PatternOnTop(), "the pattern behind the window in use", 5000);
        Picture("FormPatGenPicture-over-another-program");
        FormPatGenPicture::Unload();
        control->close();
        RunFor(100);
    }

    // A message opens in front of the main window and answers Enter.
    void messageInFront()
    {
        if (!Full())
            QSKIP("the graph views alone on this screen");
        f().activateWindow();
        gintMyMsgBoxButtons = vbOKOnly;
        gstrMyMsgBoxText = "A message";
        gstrMyMsgBoxTitle.clear();
        FormMyMessageBox box;
        box.Form_Load();
        box.show();
        QVERIFY(Framed(&box));
        Picture("FormMyMessageBox");
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::topLevelAt(box.frameGeometry().center()), static_cast<QWidget*>(&box), 3000);
        QVERIFY2(WorkArea().contains(box.frameGeometry()), qPrintable(Describe(&box)));
        // Through the X server, as the keyboard would: only the window in focus gets it.
        QTRY_VERIFY_WITH_TIMEOUT(box.isActiveWindow(), 3000);
        QString why;
        QVERIFY2(XvfbSession::PressKey("Return", &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 3000);
        box.close();
    }

    // Fill To Screen Width: the main window's frame, as the window manager has it, as wide
    // as the work area and whole on it.
    void fillToScreenWidthFillsTheWidth()
    {
        ScriptedMessageSink sink;
        const double factor = gsinSizeFactor;
        f().show();
        QVERIFY(Framed(&f()));
        f().mnuAdjustMainFormToScreenSize->trigger();
        InsideOnX(f());
        Picture("afrmMain-fill-to-screen-width");
        const QRect frame = XvfbSession::FrameOnScreen(f().winId());
        const QString seen = QStringLiteral("frame %1,%2 %3x%4 on %5 at factor %6")
                                 .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                 .arg(SizeText(WorkArea().size())).arg(gsinSizeFactor);
        QVERIFY2(WorkArea().contains(frame), qPrintable(seen));
        QVERIFY2(frame.width() == WorkArea().width(), qPrintable(seen));
        QVERIFY2(sink.texts().isEmpty(), qPrintable(sink.texts().join(" | ")));
        gsinSizeFactor = factor;
        f().RescaleMainFormToSizeFactor();
    }
};

// One process for each screen size, each with its own X server: the first run starts them.
int main(int argc, char** argv)
{
    const QByteArray chosen = qgetenv(kScreenVariable);
    if (chosen.isEmpty()) {
        int failed = 0;
        for (const QSize& s : kScreens) {
            std::fflush(stdout);
            const pid_t pid = fork();
            if (pid == 0) {
                setenv(kScreenVariable, qPrintable(SizeText(s)), 1);
                execv("/proc/self/exe", argv);
                _exit(127);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++failed;
        }
        return failed;
    }
    const QList<QByteArray> parts = chosen.split('x');
    const QSize size(parts.value(0).toInt(), parts.value(1).toInt());
    XvfbSession x(size);
    if (!x.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(x.why()));
        return 1;
    }
    QApplication app(argc, argv);
    TestWindowsOnX t(x, size);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_windowsonx.moc"
