#pragma once
// What the station says, word for word, where more than one test program checks it.
#include <QString>

namespace tirra::test {

// "Start" with a channel whose temporary or stage-1 folder cannot be used.
inline const QString kInvalidFoldersMessage =
    "At list one of the folders in the recording destination is invalid. Please go to 'recording' and "
    "change temporary or stage 1 storage location";

}  // namespace tirra::test
