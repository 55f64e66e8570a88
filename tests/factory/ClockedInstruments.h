#pragma once
// What the heater window's tests share: the virtual clock, settings in memory, and the
// simulated heater board and light source on their pseudo-terminals ("Comm6", "Comm5").
#include "factory/FormCalHeaterControl.h"
#include "platform/MessageSink.h"
#include "platform/TimeSeam.h"
#include "sim/SimHeaterBoard.h"
#include "sim/SimLightSource.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QtTest>

struct ClockedInstruments {
    MemorySettings settings;
    SimHeaterBoard board;
    SimLightSource source;

    ClockedInstruments()
    {
        UseTemporaryEnvironment();
        TimeSeam::UseVirtualClock(true);
        if (!board.start() || !source.start())
            qFatal("simulated instruments did not start");
    }
    ~ClockedInstruments() { TimeSeam::UseVirtualClock(false); }
    // Fresh instruments, the store emptied and their ports mapped again.
    void reset()
    {
        if (!board.isRunning())
            board.start();
        if (!source.isRunning())
            source.start();
        board.reset();
        source.reset();
        settings.values.clear();
        settings.writes.clear();
        settings.values["Ports/Comm5"] = source.devicePath();
        settings.values["Ports/Comm6"] = board.devicePath();
    }
};

// The ports opened as their "Comm" buttons do.
inline void OpenHeaterPort(FormCalHeaterControl& w, const QString& n = "6")
{
    w.TextCommQHeatControllerNo->setText(n);
    w.btnTryHeaterComm->click();
}

// The user at the source: answers the hook-up's questions on its lamp and shutter as the
// source stands (each answer counted in asked), and passes every other message on.
class SourceWatcher : public MessageSink {
public:
    explicit SourceWatcher(const SimLightSource& source) : m_source(source), m_previous(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~SourceWatcher() override { SetMessageSink(m_previous); }
    int show(const QString& text, int buttons, const QString& title) override
    {
        if (text == "Is the OL462 lamp on now?" || text == "Is the OL462 shutter open now?") {
            ++asked;
            const bool yes = text.contains("lamp") ? m_source.lampOn() : m_source.shutterOpen();
            return yes ? 6 : 7;
        }
        return m_previous ? m_previous->show(text, buttons, title) : DefaultAnswerForButtons(buttons);
    }
    int asked = 0;

private:
    const SimLightSource& m_source;
    MessageSink* m_previous;
};

// The light source's port opened with its "Comm" button, the user answering its questions.
inline int OpenLightSourcePort(FormCalHeaterControl& w, const SimLightSource& source, const QString& n = "5")
{
    SourceWatcher user(source);
    w.TextSelectOl462Comm->setText(n);
    w.btnSelectOL462Comm->click();
    return user.asked;
}
