#pragma once
// The "Ports" keys "Comm1".."Comm16" as a simulator tool found them. The keys a tool maps to
// its heads hide the machine's devices that have no key; the program numbers those past the
// heads and stores the numbers. Putting every key back as found gives each device the number
// it had before the tool ran.
#include <QString>
#include <array>
#include <optional>

class SimPortKeys {
public:
    // Takes the keys; later calls keep what the first one found.
    void take();
    bool isTaken() const { return m_found.has_value(); }
    // Writes every key back as found (empty for a key not there: no device), then forgets them.
    void putBack();

private:
    static constexpr int kHighestCommNumber = 16;
    std::optional<std::array<QString, kHighestCommNumber + 1>> m_found;   // index 0 unused
};
