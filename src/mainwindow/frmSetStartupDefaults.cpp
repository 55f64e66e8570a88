#include "mainwindow/frmSetStartupDefaults.h"

#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "platform/SettingsStore.h"
#include "platform/Controls.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

constexpr int kTwipsPerPixel = 15;

// Design geometry in twips (left, top, width, height), relative to the container.
struct DesignRect {
    const char* name;
    int left, top, width, height;
};
constexpr int kClientWidth = 6045, kClientHeight = 7095;
constexpr DesignRect kDesign[] = {
    {"FrameFirstRunInitialize", 0, 0, 6015, 7455},
    {"LabelInitializeFirstRunning", 600, 0, 4695, 255},
    {"LabelExplainFirstRunning", 720, 480, 4575, 2775},
    {"btnFirstRunInitialize_0", 840, 3480, 2655, 255},
    {"btnFirstRunInitialize_1", 840, 3840, 4695, 255},
    {"btnFirstRunInitialize_2", 840, 4200, 1455, 255},
    {"FrameCustomDefaultWhiteSpec", 1920, 4080, 2415, 2055},
    {"Label1", 480, 195, 375, 255},
    {"Label2", 480, 555, 375, 255},
    {"Label3", 480, 915, 375, 255},
    {"Label4", 120, 1275, 735, 255},
    {"Label5", 120, 1635, 735, 255},
    {"TextCustomWhiteSpec_x", 840, 120, 1335, 375},
    {"TextCustomWhiteSpec_y", 840, 480, 1335, 375},
    {"TextCustomWhiteSpec_L", 840, 840, 1335, 375},
    {"TextCustomWhiteSpec_xyTolerance", 840, 1200, 1335, 375},
    {"TextCustomWhiteSpec_L_Tolerance", 840, 1560, 1335, 375},
    {"CheckDoNotShowFirstRunInitialize", 600, 6240, 3135, 495},
    {"btnCloseButFirstRunInitialize", 4200, 6240, 1290, 500},
};

const char* const kExplanation =
    "Please select a White Balance Spec for the Default (#0 Cal File). "
    "This Spec only controls the Pass/NoPass indicator while "
    "using the Default (#0 Cal File). It does not effect the measured xyY or Tduv values.  "
    "This Default White Balance Spec can be changed in the Colorimeter Setup menu. "
    "White Balance Specs for Cal Files other than the Default (#0 Cal File) are stored in each Cal File (#1 to #96).  "
    "You may over-ride the White Point Spec of any Cal File by selecting the White Spec button at the lower right of "
    "the main window.  ";

frmSetStartupDefaults* g_instance = nullptr;

QFont BoldArial()
{
    QFont f("Arial");
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}

// The leading number of a typed text: blanks skipped, "." as the decimal point; a text
// that does not start with a number gives 0.
double LeadingNumber(const QString& text)
{
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            s += c;
    int i = 0;
    QString number;
    auto digits = [&] {
        while (i < s.size() && s.at(i).isDigit())
            number += s.at(i++);
    };
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        number += s.at(i++);
    digits();
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        number += s.at(i++);
        digits();
    }
    if (i < s.size() && (s.at(i).toUpper() == QLatin1Char('E') || s.at(i).toUpper() == QLatin1Char('D'))) {
        QString exponent = "e";
        int j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            exponent += s.at(j++);
        const int start = j;
        while (j < s.size() && s.at(j).isDigit())
            exponent += s.at(j++);
        if (j > start)
            number += exponent;
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

frmSetStartupDefaults* frmSetStartupDefaults::Instance() { return g_instance; }

void frmSetStartupDefaults::ShowModal()
{
    frmSetStartupDefaults w;
    g_instance = &w;
    w.Form_Load();
    // Centred on the main window, which is not its owner.
    const QRect owner = MainForm().frameGeometry();
    w.move(owner.center() - QPoint(w.width() / 2, w.height() / 2));
    w.exec();
    g_instance = nullptr;
}

frmSetStartupDefaults::frmSetStartupDefaults(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmSetStartupDefaults");
    setWindowTitle("White Point");
    setModal(true);

    FrameFirstRunInitialize = Named(new QGroupBox(this), "FrameFirstRunInitialize");
    QWidget* f = FrameFirstRunInitialize;

    LabelInitializeFirstRunning = Named(new QLabel("Select White Point Spec for Default Cal File 0", f), "LabelInitializeFirstRunning");
    LabelInitializeFirstRunning->setFont(BoldArial());
    LabelExplainFirstRunning = Named(new QLabel(f), "LabelExplainFirstRunning");
    LabelExplainFirstRunning->setWordWrap(true);
    QFont sans("MS Sans Serif");
    sans.setPointSizeF(9.75);
    LabelExplainFirstRunning->setFont(sans);

    const char* captions[3] = {"D65 CRT", "US Broadcast: 6500K +/- 100K,  35 +/- 1.7 ft-L", "Custom"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(captions[i], f);
        b->setObjectName(QStringLiteral("btnFirstRunInitialize_%1").arg(i));
        b->setProperty("Index", i);
        b->setFont(BoldArial());
        // A selection made by code runs the handler as a click does, when it changes.
        connect(b, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                btnFirstRunInitialize_Click(i);
        });
        btnFirstRunInitialize[i] = b;
    }

    FrameCustomDefaultWhiteSpec = Named(new QGroupBox(f), "FrameCustomDefaultWhiteSpec");
    FrameCustomDefaultWhiteSpec->hide();
    QWidget* c = FrameCustomDefaultWhiteSpec;
    auto label = [c](const char* name, const char* text) {
        auto* l = Named(new QLabel(text, c), name);
        l->setFont(BoldArial());
        return l;
    };
    Label1 = label("Label1", "x");
    Label2 = label("Label2", "y");
    Label3 = label("Label3", "Y");
    Label4 = label("Label4", "+/- xy");
    Label5 = label("Label5", "+/- Y%");
    auto edit = [c](const char* name) { return Named(new QLineEdit(c), name); };
    TextCustomWhiteSpec_x = edit("TextCustomWhiteSpec_x");
    TextCustomWhiteSpec_y = edit("TextCustomWhiteSpec_y");
    TextCustomWhiteSpec_L = edit("TextCustomWhiteSpec_L");
    TextCustomWhiteSpec_xyTolerance = edit("TextCustomWhiteSpec_xyTolerance");
    TextCustomWhiteSpec_L_Tolerance = edit("TextCustomWhiteSpec_L_Tolerance");

    CheckDoNotShowFirstRunInitialize = Named(new QCheckBox("Do not show this message at startup.", f), "CheckDoNotShowFirstRunInitialize");
    btnCloseButFirstRunInitialize = Named(new QPushButton("OK", f), "btnCloseButFirstRunInitialize");
    btnCloseButFirstRunInitialize->setFont(BoldArial());
    connect(btnCloseButFirstRunInitialize, &QPushButton::clicked, this,
            [this] { btnCloseButFirstRunInitialize_Click(); });

    // Option 0 is the design's selection; it is set before the handlers matter.
    btnFirstRunInitialize[0]->blockSignals(true);
    btnFirstRunInitialize[0]->setChecked(true);
    btnFirstRunInitialize[0]->blockSignals(false);

    LayOutFromDesign();
}

void frmSetStartupDefaults::LayOutFromDesign()
{
    setFixedSize(kClientWidth / kTwipsPerPixel, kClientHeight / kTwipsPerPixel);
    for (const DesignRect& r : kDesign) {
        if (auto* w = findChild<QWidget*>(r.name))
            w->setGeometry(r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, r.width / kTwipsPerPixel,
                           r.height / kTwipsPerPixel);
    }
}

void frmSetStartupDefaults::Form_Load()
{
    LabelExplainFirstRunning->setText(kExplanation);
    setWindowIcon(MainForm().windowIcon());
    // Opened before file 0 was first loaded, the window shows the stored choice, and what
    // is picked here is what the main window saves at exit.
    ReadDefaultWhiteSpecSettingOnce();
    if (geDefaultWhiteSpec == 1 || geDefaultWhiteSpec == 2) {
        btnFirstRunInitialize[geDefaultWhiteSpec]->setChecked(true);
    } else if (geDefaultWhiteSpec != 0) {
        // No choice of the three: nothing is selected.
        QRadioButton* b = btnFirstRunInitialize[0];
        b->setAutoExclusive(false);
        b->blockSignals(true);
        b->setChecked(false);
        b->blockSignals(false);
        b->setAutoExclusive(true);
    }
    const bool offer = GetSettingBool("Settings", "booShowFirstRunInitialize", true);
    CheckDoNotShowFirstRunInitialize->setChecked(!offer);
}

void frmSetStartupDefaults::btnFirstRunInitialize_Click(int index)
{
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
        const double Z = TellMeFactoryWhitePoint(3);
        const double T1 = TellMeFactoryWhitePoint(4);
        const double T2 = TellMeFactoryWhitePoint(5);
        const double S = X + Y + Z;
        if (S == 0) {
            ShowText("Stored Values of xyY spec are zero.", vbOKOnly);
            return;
        }
        TextCustomWhiteSpec_x->setText(QString::number(X / S, 'f', 4));
        TextCustomWhiteSpec_y->setText(QString::number(Y / S, 'f', 4));
        TextCustomWhiteSpec_L->setText(QString::number(Y, 'f', 4));
        TextCustomWhiteSpec_xyTolerance->setText(QString::number(T1, 'f', 4));
        TextCustomWhiteSpec_L_Tolerance->setText(QString::number(T2, 'f', 2));
    } catch (...) {
        ShowText("error in subroutine   FillOutCustomWhitePointSpecTextsFromRegistryIfItIsSelected", vbOKOnly);
    }
}

void frmSetStartupDefaults::btnCloseButFirstRunInitialize_Click() { CloseButFirstRunInitialize(); }

void frmSetStartupDefaults::CloseButFirstRunInitialize()
{
    if (geDefaultWhiteSpec == 2) {
        const double x = LeadingNumber(TextCustomWhiteSpec_x->text());
        const double y = LeadingNumber(TextCustomWhiteSpec_y->text());
        const double Y = LeadingNumber(TextCustomWhiteSpec_L->text());
        const double T1 = LeadingNumber(TextCustomWhiteSpec_xyTolerance->text());
        const double T2 = LeadingNumber(TextCustomWhiteSpec_L_Tolerance->text());
        // Nothing of the custom spec is stored unless all of it is usable.
        if (y == 0) {
            ShowText("error in subroutine CloseButFirstRunInitialize. One or more of the custom values is probably zero.",
                     vbOKOnly);
        } else if (!CheckWhiteSpecEntry_xyY(x, y, Y, "Custom")) {
        } else if (T1 <= 0 || T2 <= 0) {
            ShowText("Custom +/- xy and +/- Y% tolerances must be above 0.", vbOKOnly);
        } else {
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
            SaveSetting("Settings", "CustomXspec", DoubleText(X));
            SaveSetting("Settings", "CustomYspec", DoubleText(Y));
            SaveSetting("Settings", "CustomZspec", DoubleText(Z));
            SaveSetting("Settings", "Custom_xy_tolerance", DoubleText(T1));
            SaveSetting("Settings", "Custom_Ypercent_tolerance", DoubleText(T2));
        }
    }
    close();
}

void frmSetStartupDefaults::Form_Unload()
{
    SaveSetting("Settings", "booShowFirstRunInitialize", BoolText(!CheckDoNotShowFirstRunInitialize->isChecked()));
}

void frmSetStartupDefaults::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        Form_Unload();
    }
    QDialog::done(result);
}
