#pragma once
// The pseudo-terminal of an instrument simulated on the program's time seam: the program
// opens devicePath() like any serial port. On the virtual clock the instrument reads and
// answers between two timer firings, and a written answer has reached the program's side
// before the next firing; on the wall clock a short timer does the same work.
// Replies go out in pieces, each at its own time on the clock in use.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;

class SimClockedPty : public QObject {
    Q_OBJECT
public:
    explicit SimClockedPty(QObject* parent = nullptr);
    ~SimClockedPty() override;

    // Opens a fresh pseudo-terminal; after vanish() a new one with a new path.
    bool start();
    bool isRunning() const { return m_master >= 0; }
    QString devicePath() const { return m_devicePath; }
    QString errorString() const { return m_error; }
    // The instrument disappears: the terminal closes and the program's port errors.
    void vanish();

    // Queues bytes to go out once the clock reaches the time.
    void sendAt(qint64 atMs, const QByteArray& bytes);
    // Drops what has not gone out yet.
    void dropPendingOutput() { m_out.clear(); }
    bool isSending() const { return !m_out.isEmpty(); }

    // Takes the input and writes what is due; the clock's settle hook calls it.
    void settle();

protected:
    // Bytes the program wrote, in arrival order.
    virtual void received(const QByteArray& bytes) = 0;

private:
    struct Piece {
        qint64 atMs;
        QByteArray bytes;
    };
    void closeFds();
    void writeNow(const QByteArray& bytes);

    int m_master = -1;
    int m_slave = -1;
    QString m_devicePath;
    QString m_error;
    QList<Piece> m_out;
    int m_hook = 0;
    QTimer* m_wallPump = nullptr;
    bool m_settling = false;
};
