#pragma once
// The program's desktop autostart entry: an XDG .desktop file in the autostart folder of
// the user's configuration ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart), which
// the desktop reads at log-in.
#include <QString>

// Where the entry is (whether it exists or not).
QString AutostartEntryPath();
bool AutostartEntryExists();
// Writes the entry starting program, under the name shown in the desktop's start-up list.
// False, with the reason, when it could not be written.
bool WriteAutostartEntry(const QString& program, const QString& name, QString* reason);
// False, with the reason, when an existing entry could not be removed.
bool RemoveAutostartEntry(QString* reason);
// A program path as the Exec key takes it: one quoted argument, whatever the path holds
// (blanks, quotes, "$", "%", backslashes).
QString DesktopExecArgument(const QString& program);
