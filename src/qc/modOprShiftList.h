#pragma once
// The operator and shift lists: one text line each, every name of three characters
// followed by a TAB, then CR LF.
#include <QByteArray>
#include <QString>
#include <QStringList>

QString OperatorListPath();
QString ShiftListPath();
// What a missing list file is made with.
QByteArray DefaultOperatorListBytes();
QByteArray DefaultShiftListBytes();
// The entries of a list file's bytes: the first field of its first line cut into
// length / 4 TAB-separated names, sorted by character code.
QStringList OprShiftEntries(const QByteArray& bytes);
// The file's line for the entries in their order.
QByteArray OprShiftListLine(const QStringList& entries);
// Reads at most the first megabyte of a file; empty when it cannot be read.
QByteArray ReadBoundedFile(const QString& path);
