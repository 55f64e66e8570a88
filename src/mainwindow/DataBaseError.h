#pragma once
// The database error message of afrmMain::PrintDataBaseError, with the reason of the
// failure, when known, on a line of its own after the error number.
#include <QString>

void PrintDataBaseErrorWithReason(int errorNumber, const QString& moduleName, const QString& reason);
