#pragma once
// The head's stored filter curves, through the matrix stored with them, drawn against
// wavelength beside the CIE functions (factory mode), and saved as a tab-delimited file.
// Opened by the read chain once the four records have been decoded.
#include "factory/modMonochromatorScan.h"
#include "ui_frmMonochromatorXYZ_CIE_graphs.h"

#include <QDialog>
#include <array>

class frmMonochromatorXYZ_CIE_graphs : public QDialog, public Ui::frmMonochromatorXYZ_CIE_graphs {
    Q_OBJECT
public:
    static constexpr int kPoints = 100;  // 350 .. 746 nm by 4

    explicit frmMonochromatorXYZ_CIE_graphs(QWidget* parent = nullptr);
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    static frmMonochromatorXYZ_CIE_graphs* Instance();

    // Points 1..100; element 101 is 750 nm, worked the same way for the file's last row.
    std::array<double, kPoints + 2> douGraphX{}, douGraphY{}, douGraphZ{};
    std::array<double, kPoints + 2> douGraphCIEX{}, douGraphCIEY{}, douGraphCIEZ{};
    double douPointStep_nm = 4;

    void Form_Load();
    void Form_Resize();
    void DrawTheXYZ_CIEgraph();
    void SaveTheCIE_dataToExcel();
    // The 102 lines of the file.
    QByteArray CIEFilterGraphFileText() const;
    QString ProposedFileName() const;
    static bool FactoryMode();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    bool m_loaded = false;
    int m_loadWidth = 0, m_loadHeight = 0, m_picLoadWidth = 0, m_picLoadHeight = 0, m_buttonGap = 0;
};
