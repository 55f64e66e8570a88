// Procedures of the windows that come later and that windows of this version call: the
// least each needs so that its caller links.
namespace frmMeasGamma {
void ResetVideoLevelsAfterClosingMeasPanel() {}
}
