#pragma once
// The pseudo-terminal every simulated device sits on: a non-blocking master for the
// device and a raw slave the program opens by its path.
#include <QString>

struct SimPty {
    int master = -1;
    int slave = -1;   // held by the device, so the terminal keeps its settings between opens
    QString path;
};

// Opens a fresh terminal at 9600 baud, raw; false with the reason in error.
bool OpenSimPty(SimPty* pty, QString* error);
