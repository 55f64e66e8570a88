#pragma once
// The block that carries data into the head's flash after a store command. The fixed
// texts are defined once here; the simulated head checks frames against the same ones.
#include <QByteArray>

// Closes every brace frame, right after "}".
inline constexpr char FlashWriteTrailer[] = "~FW";
// Opens every user-file frame.
inline constexpr char UserFileStorePrefix[] = "UFW";
// The whole data of the black-value frame: the head copies RAM to flash only for it.
inline constexpr char BlackStoreGuardCode[] = "BLK#SAVE";

static_assert(sizeof(FlashWriteTrailer) == 4 && sizeof(UserFileStorePrefix) == 4 && sizeof(BlackStoreGuardCode) == 9);

// "{" + data + "}" + trailer; data bytes go unchanged (13, 123 and 125 included).
QByteArray FrameRecordForFlashWrite(const QByteArray& data);
// Prefix, file-number byte, "(", the 128-byte record, ")".
QByteArray FrameUserMatrixForFlash(int fileNo, const QByteArray& record);
// The black store frame: the guard code framed, with the carriage return of its own.
QByteArray BlackStoreFrame();
