#pragma once
// How the head's link says a hook-up failed on a garbled reply.
#include <QString>

// A hook-up's request ("the start-up request", "the request for cal file 5") answered with
// garbage: the hook-up failed, and nothing of the reply is taken.
void ReportGarbledHookUpReply(const QString& request);
