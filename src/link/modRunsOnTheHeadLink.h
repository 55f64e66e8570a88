#pragma once
// Runs that take reading after reading from the head end when its link gives up: each
// window ends its run as its Stop does, without asking the failed head for more, and
// shows why; the link's own message is the one the user is shown.
#include <QString>

inline const QString kHeadSilentReason = QStringLiteral("colorimeter silent");
inline const QString kHeadPortClosedReason = QStringLiteral("colorimeter port closed");

void EndRunsTheHeadLinkGaveUpOn(const QString& why);
