#pragma once
// A filled shape with a Windows RGB fill colour (R + 256 G + 65536 B); 0x80000000 and
// above are system colours, shown with the palette's window colour.
#include <QWidget>

class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(const QString& name, QWidget* parent = nullptr);
    long fillColor() const { return m_fill; }
    void setFillColor(long colour);
    static QColor ToQColor(long colour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    long m_fill = 0x80000004;
};
