#pragma once
// Runs that take reading after reading from the head end when its link gives up: each
// window ends its run as its Stop does, without asking the failed head for more, and
// shows why; the link's own message is the one the user is shown.
#include <QString>

inline const QString kHeadSilentReason = QStringLiteral("colorimeter silent");
// Short: the stability and contrast windows show them in their verdict boxes.
inline const QString kHeadPortClosedReason = QStringLiteral("no colorimeter port");

void EndRunsTheHeadLinkGaveUpOn(const QString& why);
