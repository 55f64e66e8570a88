#pragma once
// The folder under which the program keeps its data files: OLVAN_DATA_ROOT when set,
// else /opt/OLVAN when it exists and is writable, else a per-user data folder.
#include <QString>

QString DataRoot();
// Joins the data root and a relative path written with "/" or "\" separators.
QString DataPath(const QString& relative);
// Makes the folder (and any missing above it) through the one writer; an empty path is
// the data root that is not there. When it cannot, reason says why, in the system's words.
bool MakeFolder(const QString& path, QString* reason);
// The one writer's failure message for a folder or a file of the data.
QString FolderFailureText(const QString& path, const QString& reason);
QString FileFailureText(const QString& path, const QString& reason);
// Text from a device (a head's serial) made fit to be part of a file name: path separators
// and control characters become "_", so it can never reach outside its folder.
QString SafeFileNamePart(const QString& text);
