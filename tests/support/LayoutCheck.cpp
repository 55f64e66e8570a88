/*
 * Finds layout faults in a widget tree. VisibleControls picks the named controls that are shown,
 * CutCaption tests each caption against its control's size, and OverlapsAndCutCaptions adds every
 * overlapping pair, compared in root coordinates. ActiveControlsUnder uses the same list to find
 * enabled controls lying under a panel. ColourViewFaultsInEveryDisplayMode clicks the main window
 * through its display modes and runs the check in each. Afterwards it restores the RGB style
 * global and leaves the window in xyY.
 */
#include "support/LayoutCheck.h"

#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The caption a control shows, and whether it fits the control.
QString CutCaption(QWidget* w)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty())
            return {};
        const QRect r = l->contentsRect();
        // A word-wrapped label fits when the height its text needs at the label's width is within
        // its height. A one-line label fits when the text's advance is within its width.
        const bool fits = l->wordWrap() ? l->heightForWidth(r.width()) <= r.height()
                                        : fm.horizontalAdvance(l->text()) <= r.width();
        // An empty string means no fault, so the caller reports only non-empty results.
        return fits ? QString() : l->text();
    }
    if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        // The size hint of a radio button or check box covers its indicator as well as its text,
        // so the whole hint is compared with the width.
        return b->sizeHint().width() <= b->width() ? QString() : b->text();
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        // Measuring inside a large box lets text with line breaks be measured as a block. The 6
        // pixels leave room for the button's frame.
        const QRect need = fm.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignCenter, b->text());
        return need.width() + 6 <= b->width() && need.height() <= b->height() ? QString() : b->text();
    }
    // The 8 pixels leave room around the group box title.
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return fm.horizontalAdvance(g->title()) + 8 <= g->width() ? QString() : g->title();
    return {};
}

// Named controls shown on the window (internal parts of Qt widgets have no name or a qt_ one).
QList<QWidget*> VisibleControls(QWidget* root)
{
    QList<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString n = w->objectName();
        if (n.isEmpty() || n.startsWith("qt_") || !w->isVisible())
            continue;
        out << w;
    }
    return out;
}

} // namespace

QStringList OverlapsAndCutCaptions(QWidget* root, const QStringList& backdrops)
{
    QStringList faults;
    const QList<QWidget*> controls = VisibleControls(root);
    for (QWidget* a : controls) {
        const QString cut = CutCaption(a);
        // Caption faults are listed first, then overlaps.
        if (!cut.isEmpty())
            faults << QStringLiteral("caption cut: %1 \"%2\" in %3 x %4").arg(a->objectName(), cut).arg(a->width()).arg(a->height());
    }
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            // A backdrop on either side ends the test for the pair, since it encloses other
            // controls by design.
            if (backdrops.contains(a->objectName()) || backdrops.contains(b->objectName()))
                continue;
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;  // a frame and its own children
            // Controls under different parents are mapped into root coordinates so the rectangles
            // can be compared.
            const QRect ra(a->mapTo(root, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(root, QPoint(0, 0)), b->size());
            if (ra.intersects(rb))
                faults << QStringLiteral("overlap: %1 and %2").arg(a->objectName(), b->objectName());
        }
    }
    return faults;
}

QStringList ActiveControlsUnder(QWidget* panel)
{
    QStringList found;
    // The panel must have a parent widget. Its geometry is in the parent's coordinates, which is
    // why the parent serves as the root.
    QWidget* root = panel->parentWidget();
    for (QWidget* w : VisibleControls(root)) {
        // Skips the panel itself, its children, the frames that hold it, and disabled controls,
        // which a click or Tab cannot reach.
        if (w == panel || panel->isAncestorOf(w) || w->isAncestorOf(panel) || !w->isEnabled())
            continue;
        if (QRect(w->mapTo(root, QPoint(0, 0)), w->size()).intersects(panel->geometry()))
            found << w->objectName();
    }
    return found;
}

QStringList ColourViewFaultsInEveryDisplayMode(afrmMain& f, QWidget* root)
{
    const QStringList backdrops{"shpOuterScope",         "shpVal1SliderOutline", "shpVal2SliderOutline",
                                "shpVal3SliderOutline",  "shpVal3Slider2Outline", "lineSliderZero",
                                "LineSlider2Zero",       "ShapeTempWhPtOuterFrame", "ShapeTempWhPtInnerFrame"};
    const struct {
        const char* name;
        QRadioButton* button;
        long rgbStyle;
    } modes[] = {{"xyY", f.opt_xyY, 1},     {"u'v'Y", f.opt_uvY, 1},      {"RGB %", f.opt_RGB, 1},
                 {"RGB fr", f.opt_RGB, 0},  {"Tc duv Y", f.opt_KduvY, 1}, {"nm", f.opt_nm, 1},
                 {"L*a*b*", f.opt_Lab, 1},  {"L*Hc", f.Btn_LHc, 1}};
    // geRGBmode is global and set for each mode, so it is saved here and put back at the end.
    const long rgbStyle = geRGBmode;
    QStringList faults;
    for (const auto& m : modes) {
        // The RGB button appears twice, once for each style. The style is set before the click, so
        // the captions the click sets follow it.
        geRGBmode = m.rgbStyle;
        // A second click on the chosen button would change nothing: leave it first.
        (m.button == f.opt_xyY ? f.opt_uvY : f.opt_xyY)->click();
        m.button->click();
        for (const QString& fault : OverlapsAndCutCaptions(root, backdrops))
            faults << QString::fromUtf8(m.name) + ": " + fault;
    }
    geRGBmode = rgbStyle;
    // Leaves the window in xyY mode whatever mode was checked last.
    f.opt_xyY->click();
    return faults;
}
