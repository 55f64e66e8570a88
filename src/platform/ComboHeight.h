#pragma once
// Keeps a drop-down list as high as its font needs, as a Windows one is: its height
// follows every change of its font, whatever height its layout gives it.
class QComboBox;

void KeepHeightForFont(QComboBox* box);
