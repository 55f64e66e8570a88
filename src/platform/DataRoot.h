#pragma once
// The folder under which the program keeps its data files: OLVAN_DATA_ROOT when set,
// else /opt/OLVAN when it exists and is writable, else a per-user data folder.
#include <QString>

QString DataRoot();
// Joins the data root and a relative path written with "/" or "\" separators.
QString DataPath(const QString& relative);
