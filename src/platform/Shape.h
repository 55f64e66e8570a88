#pragma once
// A rectangle shape with a Windows RGB fill colour (R + 256 G + 65536 B); 0x80000000 and
// above are system colours, shown with the palette's window colour. Fill style 1 draws
// the outline only. Kind 3 is a circle in the middle of the control's rectangle. A shape
// has no font and takes no input.
#include <QWidget>

class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent = nullptr);
    Shape(const QString& name, QWidget* parent);
    long fillColor() const { return m_fill; }
    void setFillColor(long colour);
    int fillStyle() const { return m_fillStyle; }
    void setFillStyle(int style);
    int shapeKind() const { return m_kind; }
    void setShapeKind(int kind);
    long borderColor() const { return m_border; }
    void setBorderColor(long colour);
    static QColor ToQColor(long colour);

signals:
    // Each change, however short the colour is shown (an activity lamp flashes for 50 ms).
    void fillColorChanged(long colour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    long m_fill = 0x80000004;
    long m_border = 0x80000008;
    int m_fillStyle = 0;
    int m_kind = 0;  // 0 rectangle, 3 circle
};
