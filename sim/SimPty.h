#pragma once
// The pseudo-terminal every simulated device sits on: a non-blocking master for the
// device and a raw slave the program opens by its path.
#include <QString>
#include <functional>

class QObject;
class QSocketNotifier;

class SimPty {
public:
    SimPty() = default;
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;
    ~SimPty() { close(); }

    // Opens a fresh terminal at 9600 baud, raw; onReadable runs (in the owner's thread)
    // whenever the program has written. False with the reason in error.
    bool open(QObject* owner, std::function<void()> onReadable, QString* error);
    // Closes both ends: the program's port then errors. The path stays readable.
    void close();
    bool isOpen() const { return m_master >= 0; }
    int master() const { return m_master; }
    QString path() const { return m_path; }

private:
    int m_master = -1;
    int m_slave = -1;  // held here, so the terminal keeps its settings between the program's opens
    QString m_path;
    QSocketNotifier* m_notifier = nullptr;
};
