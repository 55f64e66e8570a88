/*
 * Routes program starts and document opens through one sink: a test's ScriptedLauncher when one is
 * installed, else a SystemLauncher made on first use. StartProgram asks canStart first, so a
 * program that fails the check is Missing and never started; only an attempted start can be
 * Failed. ScriptedLauncher records each start and open, runs onCall, and answers from its missing
 * set and failing flag.
 */
#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

class SystemLauncher : public LauncherSink {
public:
    bool canStart(const QString& program) override
    {
        const QFileInfo info(program);
        // Relative paths are refused, so a bare name is never looked up on the search path or in
        // the current folder.
        return info.isAbsolute() && info.isFile() && info.isExecutable();
    }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        // An absolute path, so nothing is looked up along a search path.
        return QProcess::startDetached(program, arguments);
    }
    bool openDocument(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

LauncherSink* g_sink = nullptr;

LauncherSink& Sink()
{
    static SystemLauncher system;
    return g_sink ? *g_sink : system;
}

} // namespace

void SetLauncherSink(LauncherSink* sink) { g_sink = sink; }

bool CanStartProgram(const QString& program) { return Sink().canStart(program); }

LaunchResult StartProgram(const QString& program, const QStringList& arguments)
{
    if (!Sink().canStart(program))
        return LaunchResult::Missing;
    return Sink().startDetached(program, arguments) ? LaunchResult::Started : LaunchResult::Failed;
}

bool OpenDocument(const QString& path) { return Sink().openDocument(path); }

ScriptedLauncher::ScriptedLauncher() : m_previous(g_sink) { g_sink = this; }

ScriptedLauncher::~ScriptedLauncher()
{
    // Restores the earlier sink only when no later one has replaced it.
    if (g_sink == this)
        g_sink = m_previous;
}

bool ScriptedLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    m_calls.append({"start", program, arguments});
    if (onCall)
        onCall(m_calls.last());
    return !m_failing;
}

bool ScriptedLauncher::openDocument(const QString& path)
{
    m_calls.append({"open", path, {}});
    if (onCall)
        onCall(m_calls.last());
    return !m_failing;
}
