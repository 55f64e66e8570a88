#pragma once
// The heater window for the fuzz targets of its links: one loaded window on the virtual
// clock, with the simulated heater board ("Comm6") and light source ("Comm5") silent, so
// every byte the window gets comes from the input.
class FormCalHeaterControl;
class SimHeaterBoard;
class SimLightSource;

namespace fuzz {
FormCalHeaterControl& HeaterWindow();
// Each makes its instrument silent and opens the window's port on it when closed.
SimHeaterBoard& SilentHeaterBoard();
SimLightSource& SilentLightSource();
} // namespace fuzz
