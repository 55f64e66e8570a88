/*
 * Holds the single message sink pointer. A ScriptedMessageSink installs itself while it lives and
 * answers each message from its script in order, falling back to the default answer for the button
 * set.
 */
#include "platform/MessageSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {
MessageSink* g_sink = nullptr;
}

void SetMessageSink(MessageSink* sink) { g_sink = sink; }
MessageSink* CurrentMessageSink() { return g_sink; }

ScriptedMessageSink::ScriptedMessageSink() : m_previous(g_sink) { g_sink = this; }

ScriptedMessageSink::~ScriptedMessageSink()
{
    if (g_sink == this)
        g_sink = m_previous;
}

int DefaultAnswerForButtons(int buttons)
{
    switch (buttons) {
    case 1: return 2;   // OK, Cancel
    case 3: return 2;   // Yes, No, Cancel
    case 4: return 7;   // Yes, No
    default: return 1;  // OK
    }
}

int ScriptedMessageSink::show(const QString& text, int buttons, const QString& title)
{
    // The message is recorded before its answer is known, so whileOpen and the hold already see
    // it; the answer is filled in at the end through the index.
    ShownMessage m{text, title.isEmpty() ? text.left(80) : title, buttons, 0};
    const qsizetype index = m_shown.size();
    m_shown.append(m);
    Answer a;
    if (!m_script.isEmpty())
        a = m_script.takeFirst();
    if (a.whileOpen)
        a.whileOpen();
    // An answer's own hold overrides the general one; events are then processed in slices of at
    // most 5 ms until the time is spent.
    const int holdMs = a.holdMs > 0 ? a.holdMs : m_holdEachMs;
    if (holdMs > 0) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < holdMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const int answer = a.code ? a.code : DefaultAnswerForButtons(buttons);
    m_shown[index].answer = answer;
    return answer;
}

QStringList ScriptedMessageSink::texts() const
{
    QStringList out;
    for (const auto& m : m_shown)
        out << m.text;
    return out;
}

int ScriptedMessageSink::countContaining(const QString& fragment) const
{
    int n = 0;
    for (const auto& m : m_shown)
        n += m.text.contains(fragment) ? 1 : 0;
    return n;
}
