// The QC database file is data the user can swap or damage: any bytes as the live file,
// then attaching the test window to it, the structure check and recording a test; then
// the statistics window on it: its filter lists, a filtered query chosen by the last
// bytes of the input, and the report's groups and pages of all rows, read whole or in parts.
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "qc/QcParts.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/frmStatisticalControl.h"
#include "qc/modMultiPoint.h"
#include "support/FuzzHead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCase(false);
    fuzz::Input in(data, size);
    const int points[] = {1, 4, 5, 9};
    gintMultiPoints = in.pick(points);
    gintMultiSpecQty = in.choice(4);
    const bool blankTable = in.flag();
    QFile::remove(QcLiveDataBasePath());
    QDir().mkpath(QFileInfo(QcLiveDataBasePath()).absolutePath());
    if (!blankTable) {
        QFile f(QcLiveDataBasePath());
        if (f.open(QIODevice::WriteOnly))
            f.write(in.rest());
    }
    for (int s = 1; s <= 3; ++s) {
        gdouMultiSpec[s] = {0, 95.05, 100, 108.91, 0.01, 10};
        for (int p = 1; p <= 9; ++p) {
            gdouMultiPt_xu[s][p] = 0.3127;
            gdouMultiPt_yv[s][p] = 0.329;
            gdouMultiPt_L[s][p] = 100;
            gintMultiPtStatus[s][p] = 1;
        }
    }
    frmMultiPointMeasure& w = fuzz::LoadKeptWindow<frmMultiPointMeasure>();
    w.txtSN->setText("F1");
    for (int sp = 1; sp <= 3; ++sp)
        w.SlotResultBox(sp)->setText("OK");
    VerifyMainFormsDataBase();
    w.btnAddTestToRecord_Click();
    w.btnViewMainDataBase_Click();
    {
        // Filter choices from the input's tail, so the leading bytes stay the file.
        const size_t tail = std::min<size_t>(size, 8);
        fuzz::Input pick(data + size - tail, tail);
        frmStatisticalControl& s = fuzz::LoadKeptWindow<frmStatisticalControl>();
        for (QComboBox* c : {s.lstMatrixCal, s.ComboOprName, s.comboShiftName, s.comboQ_SN, s.cmbDayBegin,
                             s.cmbDayEnd, s.cmbWorkOrderNo}) {
            const int i = pick.choice(c->count() + 2) - 1;
            if (i < c->count())
                c->setCurrentIndex(i);
            else
                c->setEditText(QString::fromLatin1(pick.bytes(6)));
        }
        s.ApplyQCFilters();
        s.cmbDayBegin_Click();
        s.btnShowDeletions_Click();
        s.ShowAllData2();
        // The report: groups of whatever rows there are, a page drawn, the next page.
        if (s.size() != QSize(640, 480))
            s.resize(640, 480);
        // Read in parts as well, as a long view is: their connections of their own meet the
        // same damaged file.
        gQcPartsFrom = pick.flag() ? 1 : 100'000;
        gQcPartCount = pick.flag() ? 1 : 3;
        s.btnGraph_Click();
        s.btnNextGraph_Click();
        s.close();
    }
    w.close();
    fuzz::EndCase();
    return 0;
}
