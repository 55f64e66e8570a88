/*
 * Turns carriage returns into line feeds for on-screen text, and installs an application-wide
 * proxy style that sends every item caption through that conversion, both when measuring it and
 * when drawing it.
 */
#include "platform/ScreenText.h"

#include <QApplication>
#include <QProxyStyle>

QString ScreenText(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    // Pairs go first: replacing lone CRs first would turn each CR LF into two line feeds.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString OneLineText(const QString& text)
{
    QString out = ScreenText(text);
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

namespace {
// Every control that draws its caption as plain text goes through drawItemText.
class LineBreakStyle : public QProxyStyle {
public:
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole textRole) const override
    {
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, ScreenText(text), textRole);
    }
    // Measuring the converted text keeps the rectangle the same size as what drawItemText draws.
    QRect itemTextRect(const QFontMetrics& fm, const QRect& r, int flags, bool enabled,
                       const QString& text) const override
    {
        return QProxyStyle::itemTextRect(fm, r, flags, enabled, ScreenText(text));
    }
};
} // namespace

void UseScreenLineBreaks()
{
    // Only a widget application has a style to replace, and finding LineBreakStyle already set
    // makes repeated calls do nothing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (dynamic_cast<LineBreakStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new LineBreakStyle);
}
