#pragma once
// The heater window for the fuzz targets of its links: one loaded window on the virtual
// clock, with the heater board ("Comm6") and light source ("Comm5") in-memory devices
// that send only what the case feeds them.
class FormCalHeaterControl;
class MemoryDevice;

namespace fuzz {
FormCalHeaterControl& HeaterWindow();
// Each empties its instrument and opens the window's port on it when closed.
MemoryDevice& HeaterBoard();
MemoryDevice& LightSource();
} // namespace fuzz
