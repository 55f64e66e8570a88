#pragma once
// The multi-point test's shared data (one MultiSpecSlot per white spec of the loaded
// file, points 1..9) and the procedures that make a slot the spec in use.
#include <QString>
#include <array>

// Per slot (1..3) and point (1..9); index 0 unused.
using MultiPtTable = std::array<std::array<double, 10>, 4>;
inline MultiPtTable gdouMultiPt_xu{};   // x, or u' when the slot was judged as u'v'
inline MultiPtTable gdouMultiPt_yv{};   // y, or v'
inline MultiPtTable gdouMultiPt_L{};    // Y as the main window shows it
inline std::array<std::array<int, 10>, 4> gintMultiPtStatus{};  // 0 not measured, 1 OK, 2 NoPass
inline std::array<double, 4> gdouMultiSpecYUniformity{};         // percent, per slot

inline int gintMultiSpecCurrentSlot = 1;
// Verdicts still to come before a reading is stored: 2 armed, 1 the next one stores.
inline int gintMultiPtStoreCountdown = 0;
inline long glngMultiPtStepMark = 0;   // the newest head request asked before the point was asked for
inline bool gbooMultiPtMeasShowYonly = false;

// The order in which a slot's points are evaluated; an N-point test uses the first N.
inline constexpr std::array<int, 9> MultiPtOrder{1, 3, 7, 9, 5, 2, 4, 6, 8};

// The counts a test can have.
bool IsValidMultiPointCount(int n);

// Slot k's 4-character spec name (characters 17-20 of its 20-character name).
QString SlotSpecName(int k);
// What slot k is called on screen: its spec name, or "Spec k" where the file gives none.
QString SlotDisplayName(int k);
// Slot k's 20-character name: the matrix name (16) and the spec name (4).
QString SlotName20(int k);
// Tolerance shape of slot k: 0 xy box, 1 u'v' circle.
long SlotToleranceMode(int k);

// Makes slot k's spec the spec in use (a temporary white is switched off first).
void SelectMultiSpec(int k);
inline void SelectMultiSpec1() { SelectMultiSpec(1); }
inline void SelectMultiSpec2() { SelectMultiSpec(2); }
inline void SelectMultiSpec3() { SelectMultiSpec(3); }
// A file was loaded: its spec and tolerance shape are slot 1's, and slot 1 is current.
void MakeLoadedFileSlot1Current();

// Captions and shows the slot controls of both windows from the loaded file.
void SetUpMultiSpecButtons();
// Customer quick-spec buttons: codes 1..3 choose a white-spec slot, 4 shows the frame.
void PelkQuickSelectMultiSpec(short code);
// Shows a file number and 20-character name on the main window (and the test window).
void ShowSelectedMultiSpecName(int number, const QString& name);

// The test window's measure buttons for gintMultiPoints, and their reset (which also
// zeroes every point of every slot).
void ArrangeMultiPointMeasureButtons();
void NumberMultiPointMeasureButtons();

// Outcome of a slot evaluation; complete is false while a tested point is unmeasured.
struct SlotEvaluation {
    bool complete = false;
    QString result;          // "OK", "NoPass" or "NotUnf"
    bool pass = false;
    double minY = 0, maxY = 0, average = 0, uniformity = 0;
};
// Evaluates slot s over the first `points` of MultiPtOrder against the Y uniformity spec.
SlotEvaluation EvaluateMultiSpecSlot(int s, int points, double yUniformitySpec);
