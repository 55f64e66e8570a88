#pragma once
// The Kelvin calculator: a colour typed in one row (x,y; colour temperature; u',v';
// wavelength; X,Y,Z; L*a*b*; L,H,c; RGB) is converted into every other row and marked on
// the window's own small CIE chart. Shown modally; lives only while shown. Its x box also
// takes the word that switches the main window's factory mode.
#include <QDialog>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

#include "ui_frmKelvinCalculator.h"

class QLineEdit;

// Factory mode: the main window shows its factory menus and diagnostic boxes.
inline bool gbooFactoryMenusVisible = false;

inline bool gbooFrmKelvinCalculatorOpen = false;

// Shows or hides the main window's factory menus and diagnostic boxes.
void SetFactoryMenusVisible(bool visible);

class frmKelvinCalculator : public QDialog, public Ui::frmKelvinCalculator {
    Q_OBJECT
public:
    explicit frmKelvinCalculator(QWidget* parent = nullptr);  // shown through ShowModal only
    ~frmKelvinCalculator() override;
    // Opens the window modally and returns when it has closed.
    static void ShowModal();
    // The open window, or nullptr.
    static frmKelvinCalculator* Instance();

    void Form_Load();
    void Form_Unload();

    // The buttons.
    void btn_xy_to_DegK_Click();
    void btn_K_to_xy_Click();
    void btn_from_u_prime_v_prime_Click();
    void Convert_nm();
    void btnConvertHelmholtzNM_Click();
    void btnConvertXYZ_Click();
    void btnConvertLab_Click();
    void btnConvert_LHc_Click();
    void Convert_NTSC_RGB_to_xyY_and_print();
    void btnShowD65_Click();
    void btnClear_Click();
    void mnuShowKelvinEquations_Click();
    void btnCloseEquations_Click();
    void optShow_xy_Click();
    void optPlotuv_Click();
    void btnDoShowNTSC_D65_RGB_Click();
    void btnDoNotShowNTSC_D65_RGB_Click();

    void Convert_xy_to_upvp_and_print();

    // The window's own chart.
    void Draw_CalculatorChart();
    void Plot_CalculatorPoint();

    // What the window holds (for the tests as for the chart).
    double x() const { return m_x; }
    double y() const { return m_y; }
    double up() const { return m_up; }
    double vp() const { return m_vp; }
    long ChartType() const { return m_chartType; }

protected:
    // Every way of closing ends here, so Form_Unload runs exactly once.
    void done(int result) override;

private:
    // Conversions between the rows.
    bool Read_xy();
    // A typed Y (an empty box is 0; a refused text is said and changes nothing), or a
    // computed one, shown in every row; false for a negative Y, which shows as 0.
    bool ReadAndShow_Y(const QString& text);
    bool Show_Y(double Y);
    void Show_Y_InAllRows();
    bool ReadPositive(QLineEdit* box, double& value);
    void Convert_xy_to_DegK_and_print();
    bool Convert_upvp_to_xy_and_print();
    void Show_DominantWavelength();
    void Convert_xy_to_NTSC_RGB_and_Print();
    void Convert_xyY_to_XYZ_and_print();
    void Convert_XYZ_to_Lab_and_print();
    void Convert_Lab_or_LHc_to_XYZ(bool fromLHc);
    void Convert_XYZ_to_xyY_and_print(double X, double Y, double Z);
    bool ConvertNM();
    void Show_xy(int decimals = 5);
    // The conversion rows; a row's luminance box is not part of it.
    enum Row { RowXY, RowK, RowUV, RowNM, RowHelmholtz, RowXYZ, RowLab, RowLHc, RowRGB };
    void ClearRows(std::initializer_list<Row> rows);
    // The typed boxes a conversion reads, each with the name a refusal gives it, the white's
    // among them: false after saying the first that holds no number, which shows its last
    // good text again.
    bool BoxesHoldNumbers(std::initializer_list<std::pair<QLineEdit*, const char*>> boxes);
    // The factory word in the x box; true when it was the whole input.
    bool CheckHiddenCommandWord();

    // Draws with the calculator's chart type and geometry in place of the main chart's.
    void WithOwnChart(const std::function<void()>& draw);
    void RedrawChartAndPoint();

    double m_x = 0, m_y = 0;
    double m_up = 0, m_vp = 0;
    double m_nmUp = 0, m_nmVp = 0;   // the point of the last wavelength conversion
    double m_X = 0, m_Y = 0, m_Z = 0;
    double m_Xw = 0, m_Yw = 0, m_Zw = 0;
    long m_chartType = 0;            // 0 xy, 1 u'v'
    double m_scale = 0, m_xOffset = 0, m_yOffset = 0;
    bool m_loaded = false;
};
