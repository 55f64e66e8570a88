#include "calmake/FormCalFileMakeGeneral.h"
#include "link/FormMyMessageBox.h"

#include <QLineEdit>

FormCalFileMakeGeneral::FormCalFileMakeGeneral(QWidget* parent) : QWidget(parent)
{
    setObjectName("FormCalFileMakeGeneral");
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->hide();
        return e;
    };
    TextBlackX = box("TextBlackX");
    TextBlackY = box("TextBlackY");
    TextBlackZ = box("TextBlackZ");
}

void FormCalFileMakeGeneral::EnableCalBtns(bool) {}
void FormCalFileMakeGeneral::btnFreshQClmtrHookup_Click() {}
void FormCalFileMakeGeneral::FillInMeasQ_Clmtr_SN_etc_Texts() {}
void FormCalFileMakeGeneral::SetVidGenSetupCaption(const QString&) {}
void FormCalFileMakeGeneral::SetVideoTargetToThisDisplay(bool) {}
void FormCalFileMakeGeneral::ColourPicture60percentOfScreenForCal(const QColor&) {}

FormCalFileMakeGeneral& FormCalFileMakeGeneralInstance()
{
    static FormCalFileMakeGeneral* form = new FormCalFileMakeGeneral;
    return *form;
}
void FormCalFileMakeGeneral::ShowModal() { ShowWindowNotAvailable("Make Calibration File"); }
