#include "flicker/frmFlickerSigmaTest.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/ModalWindow.h"

#include <QLineEdit>
#include <cmath>

namespace {
constexpr int kFramesPerResult = 8;   // one second at 256 samples a second
frmFlickerSigmaTest* g_instance = nullptr;
} // namespace

void AddFlickerTo_gDouFlickerBoxcar_and_MaybeCalculateSigma()
{
    if (frmFlickerSigmaTest* w = frmFlickerSigmaTest::Instance())
        w->AddFlickerTo_gDouFlickerBoxcar_and_MaybeCalculateSigma();
}

frmFlickerSigmaTest* frmFlickerSigmaTest::Instance() { return g_instance; }

void frmFlickerSigmaTest::ShowModal() { ShowNewModal(g_instance); }

frmFlickerSigmaTest::frmFlickerSigmaTest(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    for (int k = 0; k < kResults; ++k)
        TextSigma[k] = findChild<QLineEdit*>(QStringLiteral("TextSigma_%1").arg(k));
    connect(btn1000SigmaSamples, &QPushButton::clicked, this,
            Trapped("btn1000SigmaSamples_Click", [this] { btn1000SigmaSamples_Click(); }));
    connect(btnHalt, &QPushButton::clicked, this, Trapped("btnHalt_Click", [this] { btnHalt_Click(); }));
}

frmFlickerSigmaTest::~frmFlickerSigmaTest()
{
    if (g_instance == this)
        Form_Unload();
}

void frmFlickerSigmaTest::Form_Load()
{
    MarkLoaded();
    g_instance = this;
    gbooFlickerSigmaTestOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Flicker Sigma Test"));
}

void frmFlickerSigmaTest::Form_Unload()
{
    // A closed window neither takes frames nor lets the next run skip its checks.
    gbooFlickerSigmaTestOpen = false;
    if (g_instance == this)
        g_instance = nullptr;
}

void frmFlickerSigmaTest::btn1000SigmaSamples_Click()
{
    m_frameCount = 0;
    gintFlickerSampleSize = 256;
    m_boxcar.fill(0);
    for (QLineEdit* box : TextSigma)
        box->clear();
    RunFlickerMeasureNotSignal();
}

void frmFlickerSigmaTest::btnHalt_Click() { MainForm().TurnOffMeasurementProcess(); }

void frmFlickerSigmaTest::AddFlickerTo_gDouFlickerBoxcar_and_MaybeCalculateSigma()
{
    for (int i = kBoxcarSize; i > kFlickerFrameSamples; --i)
        m_boxcar[i] = m_boxcar[i - kFlickerFrameSamples];
    // The window's oldest samples: each sample passes here once, N - 32 samples after it came.
    for (int i = 1; i <= kFlickerFrameSamples; ++i)
        m_boxcar[i] = gdouFlickerSamples[0][i];
    if (++m_frameCount < kFramesPerResult)
        return;
    m_frameCount = 0;
    // The start empties the window: until its zeros have left the boxcar there is no result.
    if (m_boxcar[kBoxcarSize] == 0)
        return;
    for (int k = kResults - 1; k >= 1; --k)
        TextSigma[k]->setText(TextSigma[k - 1]->text());
    TextSigma[0]->setText(Regional(BoxcarSigma(m_boxcar), 3));
}

double frmFlickerSigmaTest::BoxcarSigma(const std::array<double, kBoxcarSize + 1>& boxcar)
{
    double sum = 0;
    for (int i = 1; i <= kBoxcarSize; ++i)
        sum += boxcar[i];
    const double mean = sum / kBoxcarSize;
    double squares = 0;
    for (int i = 1; i <= kBoxcarSize; ++i)
        squares += (boxcar[i] - mean) * (boxcar[i] - mean);
    // sqrt(S) / 1023 = (standard deviation) / sqrt(1023): the standard error of the mean
    // of the 1024 samples, not their standard deviation.
    return std::sqrt(squares) / (kBoxcarSize - 1);
}
