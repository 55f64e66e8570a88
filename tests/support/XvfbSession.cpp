/*
 * Runs a private Xvfb server, and openbox when asked, as child processes, and wraps the X
 * command-line tools a test uses to drive and inspect them. Spawn forks and execs with a
 * parent-death signal, and Stop ends a child with SIGTERM and then SIGKILL. The constructor reads
 * the display number Xvfb writes to a pipe and sets DISPLAY, so it must run before the
 * QApplication exists. StartWindowManager needs the application, because it waits on a probe
 * window. The static helpers run xdotool, xprop and xwininfo through QProcess with a ten-second
 * limit each and parse their text output.
 */
#include "support/XvfbSession.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// Runs a program with its output discarded (fd `keep` stays open for it); it is killed
// when this process ends, however it ends.
pid_t Spawn(const std::vector<std::string>& args, int keep = -1)
{
    // Everything the child needs is made before the fork: after it, only exec.
    std::vector<char*> argv;
    // argv points into args' strings; the forked child has its own copy of this memory, and execvp
    // needs the trailing null.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // PR_SET_PDEATHSIG only covers deaths after it is set. Comparing getppid with the pid taken
    // before the fork catches a parent that died in between.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // The parent gets the child's pid, or -1 when fork fails, which ok() and Stop treat as no
    // process.
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // Descriptors up to 1023 are closed except keep, so Xvfb keeps its -displayfd write end and
    // nothing else leaks into the child.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep)
            close(fd);
    execvp(argv[0], argv.data());
    // _exit with 127 when exec fails, so the child runs none of the parent's exit handlers or
    // stdio flushes.
    _exit(127);
}

// Ends a child: politely, then by force; never waits long.
void Stop(pid_t& pid)
{
    // A pid of 0 or below means nothing runs. Setting pid to -1 afterwards makes a second Stop do
    // nothing.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Up to 100 polls of 20 ms, about two seconds, before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
} // namespace

XvfbSession::XvfbSession(QSize screen)
{
    // Xvfb picks a free display itself and writes its number on the pipe once it takes clients.
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = "no pipe";
        return;
    }
    // For example, QSize(1280, 1024) gives "1280x1024x24", a 24-bit screen.
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    m_server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp"},
                     fds[1]);
    // With the parent's write end closed, read sees end-of-file once Xvfb exits instead of waiting
    // forever.
    close(fds[1]);
    std::string number;
    QElapsedTimer t;
    t.start();
    // Reads one byte at a time until a newline or 15 seconds. The 100 ms poll lets the time limit
    // be checked between bytes.
    while (t.elapsed() < 15000 && (number.empty() || number.back() != '\n')) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;   // Xvfb ended
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        m_error = "Xvfb did not start (is the xvfb package installed? scripts/deps installs it)";
        Stop(m_server);
        return;
    }
    // For example, "99\n" becomes DISPLAY ":99".
    number.pop_back();
    qputenv("DISPLAY", QByteArray(":") + number.c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

XvfbSession::~XvfbSession()
{
    Stop(m_wm);
    Stop(m_server);
}

bool XvfbSession::StartWindowManager(int timeoutMs)
{
    // Calling it again once openbox runs does nothing.
    if (m_wm > 0)
        return true;
    m_wm = Spawn({"openbox", "--sm-disable"});
    // Ready when it gives a window a frame.
    QWidget probe;
    probe.setWindowTitle("probe");
    probe.resize(200, 100);
    probe.show();
    QElapsedTimer t;
    t.start();
    // Frame margins stay null until a window manager has framed the window.
    auto framed = [&probe] { return !probe.windowHandle()->frameMargins().isNull(); };
    while (t.elapsed() < timeoutMs && !framed()) {
        QTest::qWait(50);
        // waitpid reaps an openbox that exited at once, for example because it is not installed.
        if (waitpid(m_wm, nullptr, WNOHANG) == m_wm) {
            m_wm = -1;
            m_error = "openbox ended at once (is the openbox package installed? scripts/deps installs it)";
            return false;
        }
    }
    if (!framed()) {
        m_error = "openbox framed no window in time";
        Stop(m_wm);
        return false;
    }
    return true;
}

namespace {
bool Xdotool(const QStringList& args, QString* why)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    // True only when xdotool finished within ten seconds with exit code 0.
    const bool sent = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!sent && why)
        *why = QStringLiteral("xdotool %1: %2 %3").arg(args.join(' '), tool.errorString(), QString::fromLocal8Bit(tool.readAllStandardError()));
    return sent;
}
} // namespace

bool XvfbSession::PressKey(const QString& key, QString* why)
{
    return Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}, why);
}

bool XvfbSession::ClickAt(QPoint p, QString* why)
{
    return Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
                    QStringLiteral("1")},
                   why);
}

namespace {
// The window ids xprop prints for a property of the root window, in its order.
QList<quint64> RootWindows(const QString& name)
{
    QProcess tool;
    tool.start(QStringLiteral("xprop"), {QStringLiteral("-root"), name});
    QList<quint64> out;
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return out;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    // Every hex number in the output is taken. For example, "_NET_ACTIVE_WINDOW(WINDOW): window id
    // # 0x1e00007" gives [0x1e00007].
    for (const QRegularExpressionMatch& m : id.globalMatch(QString::fromLocal8Bit(tool.readAllStandardOutput())))
        out << m.captured().toULongLong(nullptr, 16);
    return out;
}
} // namespace

quint64 XvfbSession::ActiveWindow()
{
    const QList<quint64> ids = RootWindows(QStringLiteral("_NET_ACTIVE_WINDOW"));
    return ids.isEmpty() ? 0 : ids.first();
}

QList<quint64> XvfbSession::StackingOrder() { return RootWindows(QStringLiteral("_NET_CLIENT_LIST_STACKING")); }

namespace {
QString ToolOutput(const QString& program, const QStringList& args)
{
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

int Field(const QString& text, const QString& name)
{
    const QRegularExpression line(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = line.match(text);
    // Takes the first "name: number" match, so "Width: 640" gives 640; -1 when the name is absent.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

QRect XvfbSession::InsideOnScreen(quint64 window)
{
    const QString info = ToolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const QRect inside(Field(info, QStringLiteral("Absolute upper-left X")), Field(info, QStringLiteral("Absolute upper-left Y")),
                       Field(info, QStringLiteral("Width")), Field(info, QStringLiteral("Height")));
    // Empty when xwininfo failed or reported no width.
    if (info.isEmpty() || inside.width() <= 0)
        return {};
    return inside;
}

QRect XvfbSession::FrameOnScreen(quint64 window)
{
    const QString id = QString::number(window);
    const QRect inside = InsideOnScreen(window);
    if (inside.isEmpty())
        return {};
    // left, right, top, bottom
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QList<int> e;
    const QString extents = ToolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const qsizetype eq = extents.indexOf('=');
    // Only numbers after '=' are taken; with no '=' the text searched is empty.
    for (const QRegularExpressionMatch& m : number.globalMatch(extents.mid(eq < 0 ? extents.size() : eq)))
        e << m.captured().toInt();
    if (e.size() != 4)
        return inside;
    // Extents are left, right, top, bottom. For example, inside 100,200 640x480 with extents
    // 1,1,22,4 gives a frame of 99,178 642x506.
    return inside.adjusted(-e[0], -e[2], e[1], e[3]);
}
