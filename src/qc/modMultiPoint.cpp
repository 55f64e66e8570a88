#include "qc/modMultiPoint.h"

#include "mainwindow/afrmMain.h"

#include <QFont>
#include <QGroupBox>
#include <QPushButton>

void SetUpMultiSpecButtons() {}

void PelkQuickSelectMultiSpec(short code)
{
    afrmMain& f = MainForm();
    if (code == 4) {
        f.frmQuickSpec->setVisible(true);
        return;
    }
    if (code < 1 || code > 3)
        return;
    // The chosen button in bold; making its slot the current spec comes with the
    // multi-spec files.
    QPushButton* buttons[] = {f.btnPelkQuick1, f.btnPelkQuick2, f.btnPelkQuick3};
    for (int i = 0; i < 3; ++i) {
        QFont font = buttons[i]->font();
        font.setBold(i + 1 == code);
        buttons[i]->setFont(font);
    }
}
