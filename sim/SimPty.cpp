/*
 * Opens a pseudo-terminal pair, sets the slave raw at 9600 baud, makes the master non-blocking and
 * calls back through a socket notifier whenever the master has data; close() undoes it.
 */
#include "sim/SimPty.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

bool SimPty::open(QObject* owner, std::function<void()> onReadable, QString* error)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        *error = QStringLiteral("posix_openpt: %1").arg(qt_error_string(errno));
        return false;
    }
    // On each failure the master already opened is closed and the reason goes to error.
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        *error = QStringLiteral("grantpt/unlockpt: %1").arg(qt_error_string(errno));
        ::close(master);
        return false;
    }
    const char* name = ptsname(master);
    const QString path = name ? QString::fromLocal8Bit(name) : QString();
    // Holding a slave descriptor of our own keeps the pty (and its settings) alive
    // while the program closes and reopens the port.
    const int slave = path.isEmpty() ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        *error = QStringLiteral("open %1: %2").arg(path, qt_error_string(errno));
        ::close(master);
        return false;
    }
    termios tio{};
    // Settings go on the slave, the side the program opens.
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slave, TCSANOW, &tio);
    // Non-blocking, so the read loop ends once the master is drained.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slave = slave;
    m_path = path;
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, owner);
    QObject::connect(m_notifier, &QSocketNotifier::activated, owner, [onReadable] { onReadable(); });
    return true;
}

void SimPty::close()
{
    // The notifier is deleted before the descriptor it watches is closed.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}
