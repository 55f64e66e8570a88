#pragma once
// The explanation window: one fixed text, chosen by geExplainationText before the window
// opens. Shown modally; made anew at every opening, so its load runs every time.
#include "mainwindow/ExplainationTexts.h"
#include "ui_frmExplaination.h"

#include <QDialog>

// The topic the next opening shows; openers set it, it keeps the last one.
inline long geExplainationText = ExplainFlickerList;

class frmExplaination : public QDialog, public Ui::frmExplaination {
    Q_OBJECT
public:
    explicit frmExplaination(QWidget* parent = nullptr);  // shown through ShowModal only
    // Opens the window modally on the topic in geExplainationText and returns when it
    // has closed.
    static void ShowModal();
    // The open window, or nullptr.
    static frmExplaination* Instance();

    void btnClose_Click();
    void Form_Load();


private:
    void ShowGamutText();
    void ShowGammaText();
    void ShowVozEzizoDeltaE_Text();
    void ShowFlickerMeasMethodsText();
    void ShowRangeLockText();
    void ShowCosineSmoothingText();
    void ShowSignalInjectionTestText();
    void ShowFreqRolloffText();
    void ShowFlickerSmoothingText();
    void ShowFlickerListText();
    void ShowInverseFlickerText();
    // Replaces the box's whole content with the topic's text.
    void ShowTopicText(ExplainationTopic topic);
};
