/*
 * Shows one explanation text in a modal dialog, chosen by geExplainationText. ShowModal hands
 * g_instance to ShowNewModal. Form_Load maps the topic value through a switch to one of eleven
 * wrappers, each of which passes its own topic to ShowTopicText, which fills the text box from
 * ExplainationText. Unlike the calibration help window, it does not fix its size and sets no open
 * flag.
 */
#include "mainwindow/frmExplaination.h"

#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/ModalWindow.h"

namespace {
frmExplaination* g_instance = nullptr;
}

frmExplaination* frmExplaination::Instance() { return g_instance; }

void frmExplaination::ShowModal() { ShowNewModal(g_instance); }

frmExplaination::frmExplaination(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // Sizable, without minimise and maximise buttons; the controls keep their design places.
    setWindowFlags(kWindowWithoutMinMax);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
}

void frmExplaination::btnClose_Click() { close(); }

void frmExplaination::Form_Load()
{
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Explaination"));
    // geExplainationText is a long compared against the topic constants, so a topic added
    // elsewhere shows nothing until it gets a case here.
    switch (geExplainationText) {
    case ExplainFlickerList: ShowFlickerListText(); break;
    case ExplainInverseFlicker: ShowInverseFlickerText(); break;
    case ExplainFlickerSmoothing: ShowFlickerSmoothingText(); break;
    case ExplainFreqRolloff: ShowFreqRolloffText(); break;
    case ExplainSignalInjectionTest: ShowSignalInjectionTestText(); break;
    case ExplainCosineSmoothing: ShowCosineSmoothingText(); break;
    case ExplainRangeLock: ShowRangeLockText(); break;
    case ExplainFlickerMeasMethods: ShowFlickerMeasMethodsText(); break;
    case ExplainVozEzizoDeltaE: ShowVozEzizoDeltaE_Text(); break;
    case ExplainGamma: ShowGammaText(); break;
    case ExplainGamut: ShowGamutText(); break;
    default: break;  // no such topic: the box stays empty
    }
}

// setPlainText shows the topic text literally, with no markup read, and drops whatever the box
// held before.
void frmExplaination::ShowTopicText(ExplainationTopic topic) { txtExplain->setPlainText(ExplainationText(topic)); }

void frmExplaination::ShowGamutText() { ShowTopicText(ExplainGamut); }
void frmExplaination::ShowGammaText() { ShowTopicText(ExplainGamma); }
void frmExplaination::ShowVozEzizoDeltaE_Text() { ShowTopicText(ExplainVozEzizoDeltaE); }
void frmExplaination::ShowFlickerMeasMethodsText() { ShowTopicText(ExplainFlickerMeasMethods); }
void frmExplaination::ShowRangeLockText() { ShowTopicText(ExplainRangeLock); }
void frmExplaination::ShowCosineSmoothingText() { ShowTopicText(ExplainCosineSmoothing); }
void frmExplaination::ShowSignalInjectionTestText() { ShowTopicText(ExplainSignalInjectionTest); }
void frmExplaination::ShowFreqRolloffText() { ShowTopicText(ExplainFreqRolloff); }
void frmExplaination::ShowFlickerSmoothingText() { ShowTopicText(ExplainFlickerSmoothing); }
void frmExplaination::ShowFlickerListText() { ShowTopicText(ExplainFlickerList); }
void frmExplaination::ShowInverseFlickerText() { ShowTopicText(ExplainInverseFlicker); }
