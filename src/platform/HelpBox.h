#pragma once
// The system's information box with an OK and a Help button: Help runs its action and
// the box stays up until OK. Behind a seam, so tests can press the buttons.
#include <QList>
#include <QString>
#include <functional>

class HelpBoxSink {
public:
    virtual ~HelpBoxSink() = default;
    virtual void show(const QString& title, const QString& text, const std::function<void()>& onHelp) = 0;
};

// The sink in use; nullptr means the real box.
void SetHelpBoxSink(HelpBoxSink* sink);

// Lines of the text are separated by a carriage return alone.
void ShowHelpBox(const QString& title, const QString& text, const std::function<void()>& onHelp);

// Records each box and presses Help as often as told before OK; installs itself while
// it lives.
class ScriptedHelpBox : public HelpBoxSink {
public:
    struct Shown {
        QString title;
        QString text;
    };
    ScriptedHelpBox();
    ~ScriptedHelpBox() override;

    void show(const QString& title, const QString& text, const std::function<void()>& onHelp) override;

    int helpPresses = 0;   // for every box
    const QList<Shown>& shown() const { return m_shown; }

private:
    QList<Shown> m_shown;
    HelpBoxSink* m_previous = nullptr;
};
