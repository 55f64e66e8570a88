#pragma once
// The pattern generator control window. Only its open flag is used so far.

inline bool gbooFormPatGenControlIsOpen = false;
