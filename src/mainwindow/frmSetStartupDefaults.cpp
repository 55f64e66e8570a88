/*
 * Lets the user pick the default white spec of cal file 0 (geDefaultWhiteSpec 0, 1 or 2, one radio
 * button each) and, for choice 2, type a custom x, y, Y and two tolerances. ShowModal builds the
 * window on the stack, points g_instance at it only while it runs, loads it, centres it and runs
 * it modally. Picking a button stores its index at once, shows or hides the custom frame and, for
 * 0 and 1, sets the luminance unit. The close button checks and stores a custom spec, and every
 * way of closing saves whether the window is offered again.
 */
#include "mainwindow/frmSetStartupDefaults.h"

#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "platform/ModalWindow.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

const char* const kExplanation =
    "Please select a White Balance Spec for the Default (#0 Cal File). "
    "This Spec only controls the Pass/NoPass indicator while "
    "using the Default (#0 Cal File). It does not effect the measured xyY or Tduv values.  "
    "This Default White Balance Spec can be changed in the Colorimeter Setup menu. "
    "White Balance Specs for Cal Files other than the Default (#0 Cal File) are stored in each Cal File (#1 to #96).  "
    "You may over-ride the White Point Spec of any Cal File by selecting the White Spec button at the lower right of "
    "the main window.  ";

frmSetStartupDefaults* g_instance = nullptr;

} // namespace

frmSetStartupDefaults* frmSetStartupDefaults::Instance() { return g_instance; }

void frmSetStartupDefaults::ShowModal()
{
    frmSetStartupDefaults w;
    // g_instance is reset after RunModal, so Instance never returns the window once this call has
    // left.
    g_instance = &w;
    w.Form_Load();
    // Centred on the main window, which is not its owner.
    const QRect owner = MainForm().frameGeometry();
    // frameGeometry of 1000 x 800 at 0,0 has its centre at 499,399, so a 400 x 300 window moves to
    // 299,249.
    w.move(owner.center() - QPoint(w.width() / 2, w.height() / 2));
    RunModal(w);
    g_instance = nullptr;
}

frmSetStartupDefaults::frmSetStartupDefaults(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    CaptionsInDesktopMark(this);
    setFixedSize(size());
    // The design's fonts are 9.75 points; a form holds whole points only.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->font().pointSize() == 10) {
            QFont f = w->font();
            f.setPointSizeF(9.75);
            w->setFont(f);
        }
    }
    btnFirstRunInitialize = {btnFirstRunInitialize_0, btnFirstRunInitialize_1, btnFirstRunInitialize_2};
    for (int i = 0; i < 3; ++i) {
        // A selection made by code runs the handler as a click does, when it changes.
        connect(btnFirstRunInitialize[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                btnFirstRunInitialize_Click(i);
        });
    }
    connect(btnCloseButFirstRunInitialize, &QPushButton::clicked, this,
            [this] { btnCloseButFirstRunInitialize_Click(); });
}

void frmSetStartupDefaults::Form_Load()
{
    LabelExplainFirstRunning->setText(kExplanation);
    setWindowIcon(MainForm().windowIcon());
    // Opened before file 0 was first loaded, the window shows the stored choice, and what
    // is picked here is what the main window saves at exit.
    ReadDefaultWhiteSpecSettingOnce();
    // Checking button 1 or 2 goes through the toggled connection, so the handler runs and shows or
    // hides the custom frame. A 0 leaves the buttons as the design set them.
    if (geDefaultWhiteSpec == 1 || geDefaultWhiteSpec == 2) {
        btnFirstRunInitialize[geDefaultWhiteSpec]->setChecked(true);
    } else if (geDefaultWhiteSpec != 0) {
        // No choice of the three: nothing is selected.
        QRadioButton* b = btnFirstRunInitialize[0];
        // An auto-exclusive button cannot be unchecked directly, so exclusivity is off around
        // setChecked(false), and signals are blocked so no toggled signal goes out.
        b->setAutoExclusive(false);
        b->blockSignals(true);
        b->setChecked(false);
        b->blockSignals(false);
        b->setAutoExclusive(true);
    }
    // The box shows the inverse of the stored offer setting, which defaults to true, so on a first
    // run it starts unchecked.
    const bool offer = GetSettingBool("Settings", "booShowFirstRunInitialize", true);
    CheckDoNotShowFirstRunInitialize->setChecked(!offer);
}

void frmSetStartupDefaults::btnFirstRunInitialize_Click(int index)
{
    // The choice is stored before the frame and unit are updated, because FillOut reads
    // geDefaultWhiteSpec. Choice 2 leaves the unit mode as it was.
    geDefaultWhiteSpec = index;
    FillOutCustomWhitePointSpecTextsFromRegistryIfItIsSelected();
    if (geDefaultWhiteSpec == 0)
        MainForm().SetNits_fL_to_fL(false);
    else if (geDefaultWhiteSpec == 1)
        MainForm().SetNits_fL_to_fL(true);
}

void frmSetStartupDefaults::FillOutCustomWhitePointSpecTextsFromRegistryIfItIsSelected()
{
    try {
        if (geDefaultWhiteSpec != 2) {
            FrameCustomDefaultWhiteSpec->hide();
            return;
        }
        FrameCustomDefaultWhiteSpec->show();
        const double X = TellMeFactoryWhitePoint(1);
        const double Y = TellMeFactoryWhitePoint(2);
        // The first three factory values are taken as X, Y, Z. With X=95.05, Y=100 and Z=108.9, S
        // is 303.95, giving x≈0.3127 and y≈0.3290.
        const double Z = TellMeFactoryWhitePoint(3);
        const double T1 = TellMeFactoryWhitePoint(4);
        const double T2 = TellMeFactoryWhitePoint(5);
        const double S = X + Y + Z;
        // On a zero sum the frame stays shown with the boxes' old texts.
        if (S == 0) {
            ShowText("Stored Values of xyY spec are zero.", vbOKOnly);
            return;
        }
        TextCustomWhiteSpec_x->setText(RegionalUngrouped(X / S, 4));
        TextCustomWhiteSpec_y->setText(RegionalUngrouped(Y / S, 4));
        TextCustomWhiteSpec_L->setText(RegionalUngrouped(Y, 4));
        TextCustomWhiteSpec_xyTolerance->setText(RegionalUngrouped(T1, 4));
        // The Y% tolerance is shown with two decimals and the other values with four.
        TextCustomWhiteSpec_L_Tolerance->setText(RegionalUngrouped(T2, 2));
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine   FillOutCustomWhitePointSpecTextsFromRegistryIfItIsSelected"), vbOKOnly);
    }
}

void frmSetStartupDefaults::btnCloseButFirstRunInitialize_Click() { CloseButFirstRunInitialize(); }

void frmSetStartupDefaults::CloseButFirstRunInitialize()
{
    if (geDefaultWhiteSpec == 2) {
        // Nothing of the custom spec is stored unless all of it is usable; a text that is no
        // number (a grouped one among them) is said by its box's name.
        const std::pair<QLineEdit*, const char*> boxes[] = {
            {TextCustomWhiteSpec_x, "Custom x"}, {TextCustomWhiteSpec_y, "Custom y"}, {TextCustomWhiteSpec_L, "Custom Y"},
            {TextCustomWhiteSpec_xyTolerance, "Custom +/- xy"}, {TextCustomWhiteSpec_L_Tolerance, "Custom +/- Y%"}};
        double v[5] = {};
        QString refused;
        // The loop stops at the first refused text, so one box is reported per close attempt.
        for (int i = 0; i < 5 && refused.isEmpty(); ++i) {
            if (const std::optional<double> n = TypedNumber(boxes[i].first->text()))
                v[i] = *n;
            else
                refused = RefusedNumberMessage(boxes[i].second, boxes[i].first->text());
        }
        // The window stays open on the refused text, for the user to type it again.
        if (!refused.isEmpty()) {
            ShowText(refused, vbOKOnly);
            return;
        }
        const double x = v[0], y = v[1], Y = v[2], T1 = v[3], T2 = v[4];
        // y is tested first because X and Z divide by it. Each of these failures still falls
        // through to close(); only a refused text keeps the window open.
        if (y == 0) {
            ShowText("error in subroutine CloseButFirstRunInitialize. One or more of the custom values is probably zero.",
                     vbOKOnly);
        } else if (!CheckWhiteSpecEntry_xyY(x, y, Y, "Custom")) {
        } else if (T1 <= 0 || T2 <= 0) {
            ShowText("Custom +/- xy and +/- Y% tolerances must be above 0.", vbOKOnly);
        } else {
            // With x=0.3127, y=0.3290 and Y=100, X is about 95.05 and Z is (1−0.6417)·100/0.3290,
            // about 108.9.
            const double X = x * Y / y;
            const double Z = (1 - x - y) * Y / y;
            // The custom spec is file 0's: with a user file loaded the choice is only stored.
            if (gintCalFileNo == 0) {
                gC[1] = X;
                gC[2] = Y;
                gC[3] = Z;
                gC[4] = T1;
                gC[5] = T2;
            }
            // The settings are written whichever cal file is loaded.
            SaveSetting("Settings", "CustomXspec", DoubleText(X));
            SaveSetting("Settings", "CustomYspec", DoubleText(Y));
            SaveSetting("Settings", "CustomZspec", DoubleText(Z));
            SaveSetting("Settings", "Custom_xy_tolerance", DoubleText(T1));
            SaveSetting("Settings", "Custom_Ypercent_tolerance", DoubleText(T2));
        }
    }
    // close() ends in done, which saves the offer setting.
    close();
}

void frmSetStartupDefaults::Form_Unload()
{
    SaveSetting("Settings", "booShowFirstRunInitialize", BoolText(!CheckDoNotShowFirstRunInitialize->isChecked()));
}

void frmSetStartupDefaults::done(int result)
{
    // Without this flag, a second pass through done would save the setting again.
    if (!m_unloaded) {
        m_unloaded = true;
        Form_Unload();
    }
    QDialog::done(result);
}
