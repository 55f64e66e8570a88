/*
 * Checks that a colorimeter reply is whole before a test takes it as a reading.
 */
#include "logging/MeasurementReply.h"

#include "link/modCommCode.h"

bool IsMeasurementReplyWhole()
{
    const QByteArray& reply = gstrAccumCommMsg[0];
    // '<' must be the 13th byte. The size test comes first so at() stays in range.
    return IsColorimeterResponseValid() && reply.size() >= 13 && reply.at(12) == '<';
}
