/*
 * Lists each window a test can open with the call that opens it, and checks a shown window for
 * controls out of reach and controls something else lies over. ControlsOutOfReach and
 * ControlsCovered each walk the widget tree one level of direct children at a time. They step into
 * plain containers and into a QScrollArea's content widget. OpenCheckAndClose ties an Opener to a
 * check. For a modal window it arms OnNextModal before calling open, because a modal open only
 * returns once the window has closed. For a non-modal window it looks the window up among the
 * top-level widgets after open returns.
 */
#include "support/WindowOpeners.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "colour/FormLabGamut.h"
#include "colour/frmKelvinCalculator.h"
#include "factory/FormCalHeaterControl.h"
#include "factory/frmMonochromatorScan.h"
#include "factory/frmMonochromatorXYZ_CIE_graphs.h"
#include "flicker/frmFFTcal.h"
#include "flicker/frmFlickerSigmaTest.h"
#include "flicker/frmSetupFlickermeter.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/frmSaveDataToExcel.h"
#include "link/FormMyMessageBox.h"
#include "link/frmSetupQColorimeter.h"
#include "logging/frmContrastRatio.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/frmCalHelp.h"
#include "mainwindow/frmExplaination.h"
#include "mainwindow/frmSetStartupDefaults.h"
#include "multihead/frmMultiColorimeters.h"
#include "multihead/frmMultiColorimetersSetup.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "platform/SettingsStore.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/frmStatisticalControl.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace {
// Saves the probe-quantity setting first, then calls the given afrmMain member on the main window
// through a pointer-to-member, so both station menu entries share one set-up.
void OpenStation(void (afrmMain::*menuItem)())
{
    SaveSetting("Settings", "MultiColorimeterTestProbeQty", "6");
    (MainForm().*menuItem)();
}

} // namespace

// Built once on the first call and shared by every later caller. Entries fill Opener's fields in
// declaration order (window, open, modal, untilGrown, covering, backdrops), so an entry that needs
// covering or backdrops must also spell out the fields before them, as FormCalFileMakeGeneral's
// entry does with an empty untilGrown. Two entries carry the name frmMultiColorimeters, so a
// window name is not a unique key.
const QList<Opener>& Openers()
{
    static const QList<Opener> openers = {
        {"frmSetupQColorimeter", [] { frmSetupQColorimeter::ShowModal(); }},
        {"frmSetupFlickermeter", [] { frmSetupFlickermeter::ShowModal(); }},
        {"frmVidPatGenCommSetup", [] { frmVidPatGenCommSetup::ShowModal(); }},
        {"formQ_ColorimeterBlackCalibration", [] { formQ_ColorimeterBlackCalibration::ShowModal(); }},
        {"frmCalFileRecall", [] { frmCalFileRecall::ShowModal(); }, true,
         {"frmWhiteSpec", "frameMultiSpec", "frmXYZ", "btnShowBinaryValues"}},
        {"frmCalFileMakeFactory", [] { frmCalFileMakeFactory::ShowModal(); }},
        {"frmCalFileEditMakeWhiteSpec", [] { frmCalFileEditMakeWhiteSpec::ShowModal(); }},
        {"frmCalFileSaveAs", [] { frmCalFileSaveAs::ShowModal(); }},
        {"frmFactoryBlackAndRangeCal", [] { frmFactoryBlackAndRangeCal::ShowModal(); }},
        {"FormCalFileMakeGeneral", [] { FormCalFileMakeGeneral::ShowModal(); }, true, {}, {"frameWelcomeToCal"},
         {"Picture60percentOfScreenForCal"}},
        {"frmCalFileMakeRefClmtrSetup", [] { frmCalFileMakeRefClmtrSetup::ShowModal(); }},
        {"frmCalHelp", [] { frmCalHelp::ShowModal(); }},
        {"frmExplaination", [] { frmExplaination::ShowModal(); }},
        {"frmSetStartupDefaults", [] { frmSetStartupDefaults::ShowModal(); }},
        {"FormLabGamut", [] { FormLabGamut::ShowModal(); }},
        {"frmKelvinCalculator", [] { frmKelvinCalculator::ShowModal(); }},
        {"FormCalHeaterControl", [] { FormCalHeaterControl::ShowModal(); }},
        {"frmMonochromatorScan", [] { frmMonochromatorScan::ShowModal(); }},
        {"frmMonochromatorXYZ_CIE_graphs", [] { frmMonochromatorXYZ_CIE_graphs::ShowModal(); }},
        {"frmFFTcal", [] { frmFFTcal::ShowModal(); }},
        {"frmFlickerSigmaTest", [] { frmFlickerSigmaTest::ShowModal(); }},
        {"frmMeasGamma", [] { frmMeasGamma::ShowModal(); }, true, {"lstGammaData"}},
        {"frmSaveDataToExcel", [] { frmSaveDataToExcel::ShowModal(); }},
        {"frmContrastRatio", [] { frmContrastRatio::ShowModal(); }},
        {"frmTestQ1", [] { frmTestQ1::ShowModal(); }},
        {"frmTestQ2", [] { frmTestQ2::ShowModal(); }},
        {"frmMultiColorimetersSetup", [] { frmMultiColorimetersSetup::ShowModal(); }},
        {"frmMultiPointMeasure", [] { frmMultiPointMeasure::ShowModal(); }},
        // The station in its largest layout, nine boxes, from both of its menu items.
        {"frmMultiColorimeters", [] { OpenStation(&afrmMain::mnuMultipleColorimeters_Click); }},
        {"frmMultiColorimeters", [] { OpenStation(&afrmMain::mnuFFT_RippleAdjust_Click); }},
        {"frmStatisticalControl", [] { frmStatisticalControl::ShowModal(); }},
        {"frmMeasPanel", [] { frmMeasPanel::ShowModal(); }},
        {"frmSinglePointDataLogging", [] { frmSinglePointDataLogging::Show(); }, false},
        {"frmz_LongStability", [] { frmz_LongStability::Show(); }, false},
        {"FormPatGenControl", [] { FormPatGenControl::Show(); }, false},
    };
    return openers;
}

QString Describe(const QWidget* w)
{
    // frameGeometry includes the window manager's frame, giving for example "frmCalHelp at 10,20
    // 640x480".
    const QRect r = w->frameGeometry();
    return QStringLiteral("%1 at %2,%3 %4x%5").arg(w->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

namespace {
// The shown controls under `parent` that lie outside `area` (the window, or a scroll area's
// content), and scroll areas that cannot scroll to all of their content.
void AddControlsOutOfReach(const QWidget& area, const QWidget& parent, const QStringList& untilGrown, QStringList& out)
{
    // Only direct children are taken here; recursion supplies the depth. A skipped child (a
    // separate window, a hidden widget, or one named in untilGrown) is not entered either, so its
    // whole subtree goes unchecked.
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->isHidden() || untilGrown.contains(child->objectName()))
            continue;
        // The child's top-left is mapped into area's coordinates, which needs area to be an
        // ancestor. Inside a scroll area, area is the content widget, so controls are judged
        // against the scrollable content rather than the visible viewport.
        QRect at(child->mapTo(&area, QPoint()), child->size());
        // A menu bar folds what does not fit behind its extension button.
        if (qobject_cast<QMenuBar*>(child))
            at.setWidth(std::min(at.width(), area.width() - at.x()));
        // The whole rectangle must lie inside, so a control that pokes out by a single pixel is
        // reported.
        if (!area.rect().contains(at))
            out << QStringLiteral("%1 %2 at %3,%4 %5x%6 outside %7x%8")
                       .arg(child->metaObject()->className(), child->objectName())
                       .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                       .arg(area.width()).arg(area.height());
        if (auto* scroll = qobject_cast<QScrollArea*>(child)) {
            if (QWidget* content = scroll->widget()) {
                const QSize view = scroll->viewport()->size();
                // The bars must reach the content's excess over the viewport. For example, content
                // 900 tall in a 600-tall viewport needs a vertical maximum of at least 300.
                if (scroll->horizontalScrollBar()->maximum() < content->width() - view.width()
                    || scroll->verticalScrollBar()->maximum() < content->height() - view.height())
                    out << QStringLiteral("%1 cannot scroll to all of %2x%3").arg(scroll->objectName())
                               .arg(content->width()).arg(content->height());
                // The content becomes the new area, so controls deeper down are measured against
                // the content and not the window.
                AddControlsOutOfReach(*content, *content, untilGrown, out);
            }
        } else if (!qobject_cast<QAbstractScrollArea*>(child)) {
            AddControlsOutOfReach(area, *child, untilGrown, out);
        }
    }
}

} // namespace

QStringList ControlsOutOfReach(const QWidget& w, const QStringList& untilGrown)
{
    QStringList out;
    AddControlsOutOfReach(w, w, untilGrown, out);
    return out;
}


namespace {
// A control as a person sees it: a widget with no controls of its own inside (a box, a
// button, a list, a picture), or a widget Qt composes of parts (a combo box).
bool IsControl(const QWidget* w)
{
    // Combo boxes, spin boxes and scroll-view controls other than QScrollArea count as controls
    // outright. Qt builds these from child widgets, which would otherwise make them look like
    // containers.
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w)))
        return true;
    // A label with neither text nor picture shows nothing, so it is treated as a container to be
    // looked through.
    if (auto* label = qobject_cast<const QLabel*>(w); label && label->text().trimmed().isEmpty() && label->pixmap().isNull())
        return false;
    // Any shown child that is not a window makes this a container, not a control.
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->isHidden())
            return false;
    return true;
}

bool IsWithin(const QWidget* w, const QWidget* ancestor)
{
    // A null w gives false. w equal to ancestor gives true.
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

void AddCovered(QWidget& window, QWidget& parent, const Opener& o, QStringList& out)
{
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Menu bars and zero-size widgets are skipped, and so are untilGrown and backdrop panels
        // together with everything under them.
        if (child->isWindow() || child->isHidden() || o.untilGrown.contains(child->objectName())
            || o.backdrops.contains(child->objectName()) || qobject_cast<QMenuBar*>(child) || child->size().isEmpty())
            continue;
        // The scroll area itself is never checked; only its content is walked.
        if (auto* scroll = qobject_cast<QScrollArea*>(child)) {
            if (scroll->widget())
                AddCovered(window, *scroll->widget(), o, out);
            continue;
        }
        if (!IsControl(child)) {
            AddCovered(window, *child, o, out);
            continue;
        }
        // Scrolled into view where the window's content scrolls.
        for (QWidget* p = child->parentWidget(); p && p != &window; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
                scroll && scroll->widget() == p)
                scroll->ensureWidgetVisible(child, 0, 0);
        // The centre must be in the window's coordinates because childAt is asked of the window.
        // The scrolling above has to happen first, or the centre would still point at the old
        // scroll position.
        const QPoint centre = child->mapTo(&window, child->rect().center());
        // An indicator lets the mouse through, so the look-up would pass it by: it counts
        // for what lies at its centre all the same.
        const bool letsMouseThrough = child->testAttribute(Qt::WA_TransparentForMouseEvents);
        // The attribute is cleared only for the look-up and restored straight after, so the
        // window's own mouse handling is left as it was.
        child->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // childAt returns the deepest shown widget at the point. Finding a part of the control
        // itself, such as a combo box's inner widget, still counts as uncovered.
        QWidget* found = window.childAt(centre);
        child->setAttribute(Qt::WA_TransparentForMouseEvents, letsMouseThrough);
        if (IsWithin(found, child))
            continue;
        bool underPanel = false;
        // A covering panel excuses what lies under it only while it is visible.
        for (const QString& panel : o.covering)
            if (auto* cover = window.findChild<QWidget*>(panel); cover && cover->isVisible() && IsWithin(found, cover))
                underPanel = true;
        if (underPanel)
            continue;
        // Produces, for example, "QPushButton btnOk under QFrame frameX". "nothing" means the
        // centre hit no child at all, as happens when the control is clipped by what holds it.
        out << QStringLiteral("%1 %2 under %3 %4")
                   .arg(child->metaObject()->className(), child->objectName(),
                        found ? found->metaObject()->className() : "nothing", found ? found->objectName() : QString());
    }
}
} // namespace

QStringList ControlsCovered(QWidget& w, const Opener& o)
{
    QStringList out;
    AddCovered(w, w, o, out);
    return out;
}

void OpenCheckAndClose(const Opener& o, const std::function<void(QWidget*)>& check)
{
    ScriptedMessageSink sink;
    // Eight answers of 0 are queued for messages raised while the window opens, is checked or
    // closes.
    for (int i = 0; i < 8; ++i)
        sink.queue(0);
    // QPointer reads null once a window deletes itself on close, so the later visibility test
    // never touches a freed widget.
    QPointer<QWidget> window;
    auto seen = [&](QWidget* w) {
        window = w;
        check(w);
    };
    if (o.modal) {
        OnNextModal([&](QWidget* w) {
            seen(w);
            w->close();
            // A window still visible after close has refused to close; vbYes is queued for the
            // question it asks, and close is tried once more.
            if (w->isVisible()) {
                sink.queue(vbYes);
                w->close();
            }
        });
        o.open();
    } else {
        // Show returns at once here, so the window is searched for by objectName. Every visible
        // match is checked, and window is left pointing at the last one.
        o.open();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == o.window)
                seen(top);
    }
    // Closes a non-modal window, or a modal one that stayed open.
    if (window && window->isVisible())
        window->close();
    // Lets queued events, such as deferred deletions and close handling, run before the next
    // opener starts.
    RunFor(20);
}
