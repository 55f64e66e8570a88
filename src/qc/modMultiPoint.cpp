/*
 * Moves the white specs of the loaded file between per-slot storage (gdouMultiSpec, the slot
 * tolerance modes, the slot names) and the spec in use (gC, geToleranceMode), and captions the
 * slot controls on the main window and the multi-point test window. MakeLoadedFileSlot1Current
 * copies a newly loaded spec into slot 1, and SelectMultiSpec copies a slot back into gC and
 * refreshes the main window. The test window is touched only when its Instance() exists, and its
 * slot controls only while gbooFrmMultiPointMeasureOpen is set. EvaluateMultiSpecSlot turns the
 * stored per-point readings and statuses of one slot into a verdict.
 */
#include "qc/modMultiPoint.h"

#include "calfiles/frmCalFileRecall.h"
#include "link/modPublicVariables.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "qc/frmMultiPointMeasure.h"

#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

// EvaluateMultiSpecSlot returns an incomplete result for any other count.
bool IsValidMultiPointCount(int n) { return n == 1 || n == 4 || n == 5 || n == 9; }

QString SlotName20(int k)
{
    QString name;
    if (k == 1) {
        // A recall keeps the matrix name alone in gstrCalFileName and the spec name apart.
        name = gstrCalFileName.size() > 16 ? gstrCalFileName
                                           : gstrCalFileName.leftJustified(16, ' ') + gstrCalFileMultiSpecName;
    } else if (k == 2) {
        name = gstrMultiSpecName2;
    } else if (k == 3) {
        name = gstrMultiSpecName3;
    }
    // Pads or cuts to exactly 20 characters. Example: matrix ABC and spec D65 give ABC, 13 blanks,
    // D65 and one blank. Slots 2 and 3 with empty names give 20 blanks, which SlotDisplayName
    // shows as Spec 2 or Spec 3.
    return name.leftJustified(20, ' ', true);
}

QString SlotSpecName(int k) { return SlotName20(k).mid(16, 4); }

QString SlotDisplayName(int k)
{
    const QString name = SlotSpecName(k);
    return name.trimmed().isEmpty() ? "Spec " + QString::number(k) : name;
}

long SlotToleranceMode(int k)
{
    switch (k) {
    case 1: return geMultiSpecToleranceMode1;
    case 2: return geMultiSpecToleranceMode2;
    case 3: return geMultiSpecToleranceMode3;
    // Any k outside 1..3 reads as mode 0.
    default: return 0;
    }
}

void SelectMultiSpec(int k)
{
    if (k < 1 || k > 3)
        return;
    afrmMain& f = MainForm();
    // A unit is judged against its slot's spec, never against a temporary white.
    if (gbooTempWhiteSpecActive)
        f.DeactivateTempWhiteSpecFeature();
    // gC and geToleranceMode are filled before ApplyWhiteSpecToMainForm and the recalculation run,
    // so both work from the chosen slot; only entries 1..5 are copied.
    gintMultiSpecCurrentSlot = k;
    for (int i = 1; i <= 5; ++i)
        gC[i] = gdouMultiSpec[k][i];
    geToleranceMode = SlotToleranceMode(k);
    ApplyWhiteSpecToMainForm();
    f.CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange();
}

void MakeLoadedFileSlot1Current()
{
    gintMultiSpecCurrentSlot = 1;
    // The reverse of SelectMultiSpec: the loaded gC becomes slot 1, so choosing slot 1 later
    // restores it.
    geMultiSpecToleranceMode1 = geCalFileToleranceMode;
    for (int i = 1; i <= 5; ++i)
        gdouMultiSpec[1][i] = gC[i];
}

void SetUpMultiSpecButtons()
{
    if (frmMultiPointMeasure* w = frmMultiPointMeasure::Instance(); w && gbooFrmMultiPointMeasureOpen) {
        w->txtMultiSpecModel->setText(SlotName20(1).left(16));
        w->TextCalFileNumber->setText(QString::number(gintCalFileNo));
        for (int k = 1; k <= 3; ++k)
            w->SlotOption(k)->setText(SlotDisplayName(k));
        for (int k = 1; k <= 3; ++k) {
            // Slot 1 is always shown, slot 2 when there are two or more specs, and slot 3 only
            // when there are exactly three. Controls that fail the test are not hidden here.
            if (k == 1 || (k == 2 && gintMultiSpecQty > 1) || (k == 3 && gintMultiSpecQty == 3)) {
                w->SlotOption(k)->show();
                w->SlotResultBox(k)->show();
            }
        }
        w->ShowWhatIsStillToBeMeasured();
    }
    afrmMain& f = MainForm();
    f.btnPelkQuick1->show();
    // Buttons 2 and 3 are hidden first and shown again below only for the current spec count, so a
    // file with fewer specs drops the extra buttons.
    f.btnPelkQuick2->hide();
    f.btnPelkQuick3->hide();
    f.btnPelkQuick1->setText("1 " + SlotSpecName(1));
    if (gintMultiSpecQty < 2)
        f.frmQuickSpec->hide();
    if (gintMultiSpecQty > 1) {
        // Code 4 only makes the quick-spec frame visible; it selects no slot.
        PelkQuickSelectMultiSpec(4);
        f.btnPelkQuick2->show();
        f.btnPelkQuick2->setText("2 " + SlotSpecName(2));
    }
    if (gintMultiSpecQty == 3) {
        f.btnPelkQuick3->show();
        f.btnPelkQuick3->setText("3 " + SlotSpecName(3));
    }
}

void PelkQuickSelectMultiSpec(short code)
{
    afrmMain& f = MainForm();
    if (code == 4) {
        f.frmQuickSpec->setVisible(true);
        return;
    }
    if (code < 1 || code > 3)
        return;
    QPushButton* buttons[] = {f.btnPelkQuick1, f.btnPelkQuick2, f.btnPelkQuick3};
    for (int i = 0; i < 3; ++i) {
        QFont font = buttons[i]->font();
        // Only the chosen button is bold.
        font.setBold(i + 1 == code);
        buttons[i]->setFont(font);
    }
    SelectMultiSpec(code);
    // Slot k is shown as file number gintCalFileNo + k - 1: with file 10 loaded, slot 3 shows as
    // 12.
    ShowSelectedMultiSpecName(gintCalFileNo + code - 1, SlotName20(code));
}

void ShowSelectedMultiSpecName(int number, const QString& name)
{
    afrmMain& f = MainForm();
    f.txtCurrentMainFormCalFileNo->setText(QString::number(number));
    f.WriteThisStringInto_txtCurrentMainFormCalFileName(name);
    if (frmMultiPointMeasure* w = frmMultiPointMeasure::Instance(); w && gbooFrmMultiPointMeasureOpen)
        w->txtMultiSpecModel->setText(QString::number(number) + " " + name);
}

void ArrangeMultiPointMeasureButtons()
{
    frmMultiPointMeasure* w = frmMultiPointMeasure::Instance();
    if (!w)
        return;
    const int n = gintMultiPoints;
    for (int p = 1; p <= 9; ++p)
        w->PointButton(p)->hide();
    QPushButton* b1 = w->PointButton(1);
    // Button 1 is first placed at button 7's x and button 3's y, where it stays for four or more
    // points; the one-point case moves it again onto button 5.
    b1->move(w->PointButton(7)->x(), w->PointButton(3)->y());
    // Counts 2, 3 and any other count not handled below leave every button hidden under the plural
    // title.
    if (n != 1) {
        w->frm_Multi_Position->setTitle("Measure Buttons");
    } else {
        b1->show();
        b1->move(w->PointButton(5)->pos());
        w->frm_Multi_Position->setTitle("Measure Button");
    }
    if (n >= 5)
        b1->show();
    // Four points show 1, 3, 7 and 9, five add 5, and nine add 2, 4, 6 and 8: the same points
    // MultiPtOrder takes first for each count.
    if (n >= 4) {
        for (int p : {1, 3, 7, 9})
            w->PointButton(p)->show();
        if (n > 4)
            w->PointButton(5)->show();
    }
    if (n == 9) {
        for (int p : {2, 4, 6, 8})
            w->PointButton(p)->show();
    }
}

void NumberMultiPointMeasureButtons()
{
    if (frmMultiPointMeasure* w = frmMultiPointMeasure::Instance()) {
        for (int p = 1; p <= 9; ++p) {
            QPushButton* b = w->PointButton(p);
            b->setText(QString::number(p));
            QFont font = b->font();
            font.setBold(false);
            b->setFont(font);
            // Both ways a colour may have been set on a button are cleared.
            b->setProperty("BackColor", QVariant());
            b->setStyleSheet(QString());
        }
    }
    // The readings are zeroed even when the test window does not exist, so every status returns to
    // 0, not measured.
    for (int s = 1; s <= 3; ++s) {
        for (int p = 1; p <= 9; ++p) {
            gdouMultiPt_xu[s][p] = gdouMultiPt_yv[s][p] = gdouMultiPt_L[s][p] = 0;
            gintMultiPtStatus[s][p] = 0;
        }
    }
}

SlotEvaluation EvaluateMultiSpecSlot(int s, int points, double yUniformitySpec)
{
    SlotEvaluation e;
    if (s < 1 || s > 3 || !IsValidMultiPointCount(points))
        return e;
    // Seeding min and max from point 1 works because MultiPtOrder starts with point 1.
    double yMin = gdouMultiPt_L[s][1], yMax = yMin, sum = 0;
    QString r;
    bool pass = false;
    for (int k = 1; k <= 9; ++k) {
        const int p = MultiPtOrder[k - 1];
        const double Y = gdouMultiPt_L[s][p];
        yMax = std::max(yMax, Y);
        yMin = std::min(yMin, Y);
        sum += Y;
        const int status = gintMultiPtStatus[s][p];
        // Any unmeasured point among the first `points` in the order makes the whole result
        // incomplete, with no partial numbers.
        if (status == 0)
            return e;
        // NoPass sticks, because OK is set only while r is still empty. A status other than 0, 1
        // or 2 leaves r as it was.
        if (status == 2) {
            r = "NoPass";
            pass = false;
        } else if (r.isEmpty() && status == 1) {
            r = "OK";
            pass = true;
        }
        if (k == points)
            break;
    }
    e.complete = true;
    e.average = sum / points;
    // No light at all has no defined uniformity: it counts as far out of any spec.
    e.uniformity = e.average != 0 ? 100 * (yMax - yMin) / e.average : 10000;
    // Example: four points with Y 100, 110, 90 and 100 give an average of 100 and a uniformity of
    // 100 × 20 / 100 = 20 percent, so a spec of 15 turns OK into NotUnf. NoPass is never turned
    // into NotUnf.
    if (r == QLatin1String("OK") && e.uniformity > yUniformitySpec) {
        r = "NotUnf";
        pass = false;
    }
    e.result = r;
    e.pass = pass;
    e.minY = yMin;
    e.maxY = yMax;
    return e;
}
