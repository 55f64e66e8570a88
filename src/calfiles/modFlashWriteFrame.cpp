/*
 * Wraps data in the head's flash-write frames: braces with the trailer, user-file frames with
 * prefix and file byte, and the black store frame.
 */
#include "calfiles/modFlashWriteFrame.h"

QByteArray FrameRecordForFlashWrite(const QByteArray& data)
{
    return '{' + data + '}' + QByteArray(FlashWriteTrailer);
}

QByteArray FrameUserMatrixForFlash(int fileNo, const QByteArray& record)
{
    return QByteArray(UserFileStorePrefix) + char(fileNo & 0xFF) + '(' + record + ')';
}

QByteArray BlackStoreFrame()
{
    return FrameRecordForFlashWrite(QByteArray(BlackStoreGuardCode)) + '\r';
}
