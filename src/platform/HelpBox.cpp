/*
 * Shows an information box through the installed sink, or through a real QMessageBox when there is
 * none. A ScriptedHelpBox installs itself when made and restores the sink it found when destroyed,
 * so such boxes nest in creation order.
 */
#include "platform/HelpBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
HelpBoxSink* g_sink = nullptr;

void ShowSystemBox(const QString& title, const QString& text, const std::function<void()>& onHelp)
{
    // Carriage returns become newlines, since the caller separates lines with a lone CR.
    QMessageBox box(QMessageBox::Information, title, QString(text).replace('\r', '\n'));
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* help = box.addButton(QMessageBox::Help);
    box.setDefaultButton(ok);
    // Every button ends exec(); Help shows the box again, so only OK closes it.
    for (;;) {
        box.exec();
        if (box.clickedButton() != help)
            return;
        if (onHelp)
            onHelp();
    }
}
} // namespace

void SetHelpBoxSink(HelpBoxSink* sink) { g_sink = sink; }

void ShowHelpBox(const QString& title, const QString& text, const std::function<void()>& onHelp)
{
    if (g_sink)
        g_sink->show(title, text, onHelp);
    else
        ShowSystemBox(title, text, onHelp);
}

ScriptedHelpBox::ScriptedHelpBox() : m_previous(g_sink) { g_sink = this; }

ScriptedHelpBox::~ScriptedHelpBox()
{
    // Restores the earlier sink only while still the current one, so a sink installed over it
    // later is not undone.
    if (g_sink == this)
        g_sink = m_previous;
}

void ScriptedHelpBox::show(const QString& title, const QString& text, const std::function<void()>& onHelp)
{
    m_shown.append({title, text});
    for (int i = 0; i < helpPresses; ++i)
        if (onHelp)
            onHelp();
}
