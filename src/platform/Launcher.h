#pragma once
// Starting other programs and opening documents. A program is a fixed path started with
// an argument list, detached and without a shell; a document opens in the desktop's
// viewer. Both go through a seam, so tests can answer them and see what was asked.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class LauncherSink {
public:
    virtual ~LauncherSink() = default;
    // True when the program file exists and may be run.
    virtual bool canStart(const QString& program) = 0;
    // Starts the program detached; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Opens the document in the desktop's viewer; false when that failed.
    virtual bool openDocument(const QString& path) = 0;
};

// The sink in use; nullptr means the real one.
void SetLauncherSink(LauncherSink* sink);

enum class LaunchResult { Started, Missing, Failed };
bool CanStartProgram(const QString& program);
// Starts a program that can be started; says Missing for one that cannot.
LaunchResult StartProgram(const QString& program, const QStringList& arguments = {});
bool OpenDocument(const QString& path);

// Records every call and answers from what it was told; installs itself while it lives.
class ScriptedLauncher : public LauncherSink {
public:
    struct Call {
        QString what;            // "start" or "open"
        QString path;
        QStringList arguments;
        bool operator==(const Call&) const = default;
    };
    ScriptedLauncher();
    ~ScriptedLauncher() override;

    bool canStart(const QString& program) override { return !m_missing.contains(program); }
    bool startDetached(const QString& program, const QStringList& arguments) override;
    bool openDocument(const QString& path) override;

    // The program reads as not there.
    void setMissing(const QString& program) { m_missing.insert(program); }
    // Starting and opening report failure from now on.
    void setFailing(bool failing) { m_failing = failing; }
    const QList<Call>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); m_missing.clear(); m_failing = false; }
    // Runs as a start is recorded (a test can see the state at that moment).
    std::function<void(const Call&)> onCall;

private:
    QList<Call> m_calls;
    QSet<QString> m_missing;
    bool m_failing = false;
    LauncherSink* m_previous = nullptr;
};
