#include "sim/SimClockedPty.h"

#include "platform/TimeSeam.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

SimClockedPty::SimClockedPty(QObject* parent) : QObject(parent)
{
    m_hook = TimeSeam::AddSettleHook([this] { settle(); });
    m_wallPump = new QTimer(this);
    m_wallPump->setInterval(5);
    connect(m_wallPump, &QTimer::timeout, this, [this] {
        if (!TimeSeam::IsVirtual())
            settle();
    });
}

SimClockedPty::~SimClockedPty()
{
    TimeSeam::RemoveSettleHook(m_hook);
    closeFds();
}

bool SimClockedPty::start()
{
    if (isRunning())
        return true;
    m_error.clear();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        m_error = QStringLiteral("posix_openpt: %1").arg(qt_error_string(errno));
        return false;
    }
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        m_error = QStringLiteral("grantpt/unlockpt: %1").arg(qt_error_string(errno));
        ::close(master);
        return false;
    }
    const char* name = ptsname(master);
    const QString path = name ? QString::fromLocal8Bit(name) : QString();
    // A slave descriptor of our own keeps the terminal alive while the program closes
    // and reopens the port; it also lets us see what reached the program's side.
    const int slave = path.isEmpty() ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        m_error = QStringLiteral("open %1: %2").arg(path, qt_error_string(errno));
        ::close(master);
        return false;
    }
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slave, TCSANOW, &tio);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slave = slave;
    m_devicePath = path;
    m_wallPump->start();
    return true;
}

void SimClockedPty::closeFds()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

void SimClockedPty::vanish()
{
    m_wallPump->stop();
    closeFds();
    m_out.clear();
}

void SimClockedPty::sendAt(qint64 atMs, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // Pieces keep their order even when a later one is asked for earlier.
    if (!m_out.isEmpty())
        atMs = qMax(atMs, m_out.last().atMs);
    m_out.append({atMs, bytes});
}

void SimClockedPty::writeNow(const QByteArray& bytes)
{
    // What the program's side holds before, so we can wait until this write has reached
    // it: the terminal hands bytes over a moment after the write.
    int before = 0;
    ioctl(m_slave, FIONREAD, &before);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        done += n;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int now = 0;
        if (ioctl(m_slave, FIONREAD, &now) != 0 || now >= before + done || now >= 4095 || waited.elapsed() > 500)
            break;
        QThread::yieldCurrentThread();
    }
}

void SimClockedPty::settle()
{
    if (m_master < 0 || m_settling)
        return;
    m_settling = true;
    // A read flushes what the terminal still holds on its way, so nothing written
    // before this moment is missed.
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            received(QByteArray(buf, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    const qint64 now = TimeSeam::NowMs();
    while (m_master >= 0 && !m_out.isEmpty() && m_out.first().atMs <= now)
        writeNow(m_out.takeFirst().bytes);
    m_settling = false;
}
