#pragma once
// The folder under which the program keeps its data files: OLVAN_DATA_ROOT when set,
// else /opt/OLVAN when it exists and is writable, else a per-user data folder.
#include <QString>

QString DataRoot();
// Joins the data root and a relative path written with "/" or "\" separators.
QString DataPath(const QString& relative);
// Makes one folder (its parent must exist). When it cannot, reason says why, in the
// system's words.
bool MakeFolder(const QString& path, QString* reason);
// What a window says when a folder or file of its data cannot be made or written: the
// path on a line of its own, then the reason.
QString FolderFailureText(const QString& path, const QString& reason);
QString FileFailureText(const QString& path, const QString& reason);
// Text from a device (a head's serial) made fit to be part of a file name: path separators
// and control characters become "_", so it can never reach outside its folder.
QString SafeFileNamePart(const QString& text);
