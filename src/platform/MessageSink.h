#pragma once
// Where the program's modal messages go. The GUI sink shows the program's own
// message window; the scripted sink records messages and answers them for tests.
#include <QString>
#include <QList>
#include <functional>

struct ShownMessage {
    QString text;
    QString title;  // the title given, else the start of the text
    int buttons = 0;
    int answer = 0;
};

// The answer a box gives when closed without a choice: Cancel where the set has it,
// No for Yes/No, OK otherwise.
int DefaultAnswerForButtons(int buttons);

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the text with the button set and returns the answer code. An empty title
    // leaves the window's title to the text.
    virtual int show(const QString& text, int buttons, const QString& title) = 0;
};

// The sink in use; nullptr means the GUI sink installed by the message window.
void SetMessageSink(MessageSink* sink);
MessageSink* CurrentMessageSink();

// Records every message and answers from a script. An answer may first let the
// event loop run for a while, so timers keep working as if the box were open.
class ScriptedMessageSink : public MessageSink {
public:
    struct Answer {
        int code = 0;       // 0: the default answer for the button set
        int holdMs = 0;     // event-loop time before answering
        std::function<void()> whileOpen;  // runs first, while the "box" is up
    };
    ScriptedMessageSink();
    ~ScriptedMessageSink() override;

    int show(const QString& text, int buttons, const QString& title = {}) override;

    // Every message without a hold of its own is held open this long, the event loop
    // running, as a user reading it would: what the program does while a box is up runs.
    void holdEachOpen(int ms) { m_holdEachMs = ms; }
    void queue(int code, int holdMs = 0) { m_script.append({code, holdMs, {}}); }
    void queue(const Answer& a) { m_script.append(a); }
    void clear() { m_shown.clear(); m_script.clear(); }

    const QList<ShownMessage>& shown() const { return m_shown; }
    QStringList texts() const;
    int count() const { return int(m_shown.size()); }
    // Number of messages whose text contains the fragment.
    int countContaining(const QString& fragment) const;

private:
    QList<ShownMessage> m_shown;
    QList<Answer> m_script;
    MessageSink* m_previous = nullptr;
    int m_holdEachMs = 0;
};
