#pragma once
// The main window's advice on removing the program.
#include <QString>

// Uninstall's advice on the program itself: its folder when that holds only the program's
// files, else the program's file alone.
QString ProgramToDelete(const QString& programFile);
