#pragma once
// A line control: a straight line between two points of its parent, in twips, drawn in a
// Windows RGB colour. It takes no input; the ends read back exactly as set.
#include <QWidget>

class LineShape : public QWidget {
    Q_OBJECT
public:
    explicit LineShape(QWidget* parent = nullptr);
    double X1() const { return m_x1; }
    double Y1() const { return m_y1; }
    double X2() const { return m_x2; }
    double Y2() const { return m_y2; }
    // Moves both ends; a value that is not finite is refused with std::range_error.
    void SetEnds(double x1, double y1, double x2, double y2);
    long borderColor() const { return m_colour; }
    void setBorderColor(long colour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    long m_colour = 0;
};
