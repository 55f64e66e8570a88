#include "patterns/frmVidPatGenCommSetup.h"
#include "link/FormMyMessageBox.h"

void frmVidPatGenCommSetup::ShowModal() { ShowWindowNotAvailable("Video Pattern Generator Setup"); }

void ShowVidPatGenCommSetupForm()
{
    if (!gbooFrmVidPatGenCommSetupIsOpen)
        frmVidPatGenCommSetup::ShowModal();
}

VidPatGenTraffic& VPGTraffic()
{
    static VidPatGenTraffic traffic;
    return traffic;
}

void VidPatGenTraffic::addLine(const QString& line)
{
    listboxVPGsnoopComPortOutAndIn.append(line);
    emit changed();
}

void VidPatGenTraffic::clearLines()
{
    listboxVPGsnoopComPortOutAndIn.clear();
    emit changed();
}

void VidPatGenTraffic::setBaudInfo(const QString& text)
{
    textBaudInfo = text;
    emit changed();
}

void VidPatGenTraffic::setPortText(const QString& text)
{
    ComboPatGenComm = text;
    emit changed();
}

void VidPatGenTraffic::setYesVidOnStartup(bool on)
{
    btnYesVidOnStartup = on;
    emit changed();
}

void VidPatGenTraffic::setChromaSuccess(const QString& text)
{
    textChromaSuccess = text;
    emit changed();
}

void VidPatGenTraffic::setEnergyMasterInitialized(const QString& text)
{
    TextEnergyMasterInitialized = text;
    emit changed();
}

void VidPatGenTraffic::setAstroSizes(const QString& horizontal, const QString& vertical)
{
    textAstroHorizSize = horizontal;
    textAstroVertSize = vertical;
    emit changed();
}

void VidPatGenTraffic::setAstroInitialized(const QString& text)
{
    TextAstroInitialized = text;
    emit changed();
}

void VidPatGenTraffic::clear()
{
    textAstroProgNumberChoice = "25";
    textAstroHorizSize.clear();
    textAstroVertSize.clear();
    TextAstroInitialized.clear();
    textChromaSuccess.clear();
    TextEnergyMasterInitialized.clear();
    listboxVPGsnoopComPortOutAndIn.clear();
    textBaudInfo.clear();
    ComboPatGenComm.clear();
    btnYesVidOnStartup = false;
    emit changed();
}
