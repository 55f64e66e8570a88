#pragma once
// How the head's link says a hook-up failed on a garbled reply, and a reply closed with an error
// code.
#include <QString>

// A hook-up's request ("the start-up request", "the request for cal file 5") answered with
// garbage: the hook-up failed, and nothing of the reply is taken.
void ReportGarbledHookUpReply(const QString& request);
// "the request for cal file 5": the file's number after "D1".
QString HeadFileRequestText(int fileNo);
// The request on its way as the messages name it: "the start-up request", a file's request,
// "the command 'Q1'".
QString HeadRequestText();
// The reply in hand closes with an error code other than "0" ("<E>"): nothing of it is taken,
// the runs on the head end and one message names the request, the code and the port; true
// then. hookUp: the hook-up the reply belongs to has failed, and the message says how to hook
// the head up again.
bool HeadRefusedTheRequest(bool hookUp);
