#pragma once
// A Leader LT 447 generator: CR LF-ended commands, 8 bytes to "@COM,1", which puts it in
// remote until "@COM,0".
#include "sim/SimPatGen.h"

class SimLeader : public SimPatGen {
    Q_OBJECT
public:
    explicit SimLeader(QObject* parent = nullptr);
    void reset();
    bool remote() const { return m_remote; }

private:
    bool m_remote = false;
};
