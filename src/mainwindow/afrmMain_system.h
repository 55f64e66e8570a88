#pragma once
// The main window's advice on removing the program.
#include <QString>

#include <QStringList>

// The shared library the program's code is in (its file, wherever it lies); empty when the
// code is linked into the program file itself.
QString ProgramLibraryFile();
// Uninstall's advice on the program itself, one line each: its folder when that was made for
// the program and holds only the program's files (the library among them), else the
// program's file; and the library when it lies outside what is named.
QStringList ProgramToDelete(const QString& programFile, const QString& libraryFile);
