#pragma once
// Playing a channel's sound by hand: the check that refuses a file that cannot be played,
// and the call that plays it, for the Play buttons of the sound lists. (A session's
// playbacks are the key path's, operant/key_path.)
#include <QString>

#include "operant/key_path/training_state.h"

class FileListBox;
class QLabel;
class TForm1;

namespace tirra::training {

// The notice a channel shows when it refused a sound file.
using tirra::operant::kBadSoundNotice;

// Whether channel c can play the sound at `stored` (a stored path). When it cannot, the
// channel's notice shows kBadSoundNotice on a red box and System Messages names the file
// and the reason; nothing is played and the caller goes on as after a playback.
bool soundPlayable(TForm1& form, int c, const QString& stored);

// Makes `stored` channel c's playback sound (its string value 2), suspends the channel's
// recording when "Don't record playbacks" is checked, and plays the sound. Recording
// resumes when the sound has played (notification 6).
void playOnChannel(TForm1& form, int c, const QString& stored);

// An empty list says why (no folder, no files, the mask) on its song label and tooltip,
// and the labels come back once the list holds files again.
void watchListContents(FileListBox* list, QLabel* song);

}  // namespace tirra::training
