#pragma once
// Shared test fixtures: a private settings store and data root, and helpers for
// modal windows.
#include "link/modPublicVariables.h"
#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <initializer_list>

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// Points HOME-independent state (settings, data root) at temporary places.
void UseTemporaryEnvironment();

// Settings kept in memory, with every write recorded in order.
class MemorySettings : public SettingsBackend {
public:
    MemorySettings();
    ~MemorySettings() override;
    bool contains(const QString& section, const QString& key) override;
    QString get(const QString& section, const QString& key) override;
    void save(const QString& section, const QString& key, const QString& value) override;
    void remove(const QString& section, const QString& key) override { values.remove(section + "/" + key); }
    void flush() override { writesFlushed = writes.size(); }

    QMap<QString, QString> values;                    // "section/key" -> value
    QList<QPair<QString, QString>> writes;            // in order: "section/key", value
    qsizetype writesFlushed = 0;                      // how many of them the last flush covered
};

// A file's bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Writes the bytes as the whole file; false when it cannot.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// Runs the action on the next modal window that opens (within the timeout).
void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

class SimHead;
class ScriptedMessageSink;

// A simulated head mapped to "Comm1" and the main window's colorimeter port opened on it.
class HeadOnComm1 {
public:
    HeadOnComm1();
    ~HeadOnComm1();
    SimHead& sim() { return *m_sim; }
    MemorySettings& settings() { return m_settings; }
    // Link and head back to a quiet start: port open, nothing outstanding, logs empty.
    void reset();
    // reset(), an empty settings store, no messages kept, and ready for colour readings.
    void resetForColour(ScriptedMessageSink& sink);
    // reset(), then a Q-10 head with a start-up string, a unity matrix and its flicker
    // correction loaded from its start-up block, ready for a 256-sample flicker run.
    void resetForFlicker();
    // The head's start-up correction block, loaded as the start-up string would.
    void loadFlickerCorrection();

private:
    MemorySettings m_settings;
    SimHead* m_sim;
};

// Stops every link timer and clears the link's bookkeeping.
void ResetLinkState();
// Lets the event loop run for a while.
void RunFor(int ms);

// How often a command stands in the head's log.
inline int CountOf(const QList<QByteArray>& list, const QByteArray& item) { return int(list.count(item)); }

// A colour reading can be taken and shown: start-up string and unity matrix loaded,
// measuring off, and the D65 white spec (Y 100, tolerance 0.01, 10 %) in use.
void ReadyForColourReadings();
// True when some pixel of the image has the colour.
bool ImageHasColour(const QImage& image, const QColor& colour);

// A matrix from its nine elements, row by row (index 0 unused).
CalMatrix Mat(std::initializer_list<double> v);
