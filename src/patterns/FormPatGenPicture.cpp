#include "patterns/FormPatGenPicture.h"

void FormPatGenPicture::ShowFrame_SmBoxDataAndControls(bool) {}
