#pragma once
// The test panel: the main window's current reading (x, y or u', v', Y, R%, G%, B%) and a
// test colour set by hand on the video source, which the panel's own background shows
// too. It hosts the 46-patch Delta E display test, stepped on the readings, whose results
// go to a tab-delimited file. Modeless from the main window, modal from the test windows;
// one instance while it is open.
#include "platform/ModalWindow.h"
#include "ui_frmMeasPanel.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <array>

inline bool gbooFrmMeasPanelIsOpen = false;

class frmMeasPanel : public UnloadOnCloseDialog, public Ui::frmMeasPanel {
    Q_OBJECT
public:
    static constexpr long kDeltaE_Patches = 46;
    // Readings dropped after a patch is sent; the next one is recorded.
    static constexpr long kDeltaE_ReadingsDropped = 5;
    // Per patch: red, green and blue levels, then x, y and Y.
    using DeltaE_Row = std::array<double, 6>;

    explicit frmMeasPanel(QWidget* parent = nullptr);   // shown through Show or ShowModal
    ~frmMeasPanel() override;

    // Shows the window modeless; when it is open already it only comes to the front.
    static void Show();
    // Shows the window modally and returns when it has closed; an open panel turns modal.
    static void ShowModal();
    // The open window, or nullptr.
    static frmMeasPanel* Instance();
    // Closes the window when it is open.
    static void Unload();

    // What other windows call while the panel is open (nothing when it is not).
    // The main window's latest reading, and the Delta E test's step on it.
    static void Print_xyY_To_MeasPanel();
    // The Westar level boxes show for the Westar T-Drive only.
    static void InitializeTdriveTextsOnFrmMeasPanel();
    // Captions the chromaticity read-outs for the chart type in use.
    static void Set_xyuv_labels();
    // Shows the colour asked of the video source, before it is sent there.
    static void SetColorOfMeasPanel(int red, int green, int blue);
    // The levels a Westar T-Drive is set to, in its own level count.
    static void ShowWestarLevels(int red, int green, int blue);
    // Caption of the window's video control menu: the video source's status line.
    static void SetVidGenSetupCaption(const QString& status);

    void Form_Load();
    void Form_Unload();
    void Form_Resize();
    void btn_Click();
    void btnBeginDeltaE_test_Click();
    void mnuVidGenSetup_Click();
    void mnuVozEzizoLCDTest_Click();
    void mnuVistaDeltaE_TestExplained_Click();
    // The sliders' _Change and _Scroll.
    void scrollRGB_Change();
    void scrollWhite_Change();

    // ---- the Delta E patch test ----
    static QString DeltaE_PatchName(long patch);
    // Red, green and blue of a patch; none outside 1..46.
    static bool DeltaE_PatchLevels(long patch, std::array<int, 3>& levels);
    void StartDeltaE_Test();
    void SendDeltaE_PatchColor(long patch);
    void DeltaE_Step();
    // The head or the generator gave up: a Delta E test under way ends as its Stop ends it;
    // true when one was under way.
    static bool RunEndedByTheLink(const QString& why);
    void Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile();
    // False (and said) when the file refused the block.
    bool StoreDeltaE_Data(const QString& path);
    // One patch's line of the file, without its line end.
    static QString DeltaE_PatchLine(long patch, const DeltaE_Row& row);
    // The whole block the file takes for one run: header lines and the three groups.
    QString DeltaE_FileBlock() const;

    long lngDeltaE_PatchNo = 0;          // 0 idle, 1..46 the patch measured, 47 done
    long lngDeltaE_ReadingsAtPatch = 0;  // readings since the patch was sent
    long lngDeltaE_StepMark = 0;         // the newest request asked before the patch was on view
    std::array<DeltaE_Row, kDeltaE_Patches + 1> gdou_RGBxyY_ForDeltaE_test{};   // patch 0 unused

    int intSmallPanelHeight = 0, intSmallPanelWidth = 0;
    bool booLargePanel = false;
    bool booSliderEventsOn = false;
    bool booWasMeasuringAtOpen = false;
    // The colour the window's background shows.
    QColor BackColor() const { return m_backColor; }

protected:
    void UnloadOnClose() override { Form_Unload(); }
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void ShowTestPanelCaption();
    void ShowReading();
    void ShowXyUvLabels();
    void ShowColor(int red, int green, int blue);
    void ShowTdriveTexts();
    bool m_loaded = false;
    QColor m_backColor = Qt::white;
    std::array<int, 3> m_shownLevels{};   // the red, green and blue levels the level boxes show
};
