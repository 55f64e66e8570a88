#pragma once
// What the head's link says when it gives up on the head on Comm1: silent, its port gone before
// a send, its port closed under an exchange, an error code or garbage answering the readings.
#include <QString>

inline const QString kHeadSilent = "This program attempted to auto hookup with the colorimeter.\r"
                                   "The Colorimeter is not responding (on Comm Port 1).";
inline const QString kHeadGone = "Error: 1.  We are trying to automatically connect to a Colorimeter, but\r"
                                 "the Colorimeter is not responding (on Comm Port 1).";
inline const QString kHeadPortClosed = "The Colorimeter's port closed while its reply was awaited (on Comm Port 1).";
inline const QString kHeadRefused = "We got several bad responses\r"
                                    "The colorimeter answered the reading with error code 'E' (on Comm Port 1).";
inline const QString kHeadGarbled = "We got several bad responses\r"
                                    "The colorimeter answered the reading with garbage (on Comm Port 1).";
