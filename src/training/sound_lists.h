#pragma once
// Playing a channel's sound: the check that refuses a file that cannot be played, and the
// call that plays it. The Play buttons of the sound lists use them, and so does the
// per-session tick.
#include <QSet>
#include <QString>

class FileListBox;
class QLabel;
class TForm1;

namespace tirra::training {

// The notice a channel shows when it refused a sound file.
inline constexpr const char* kBadSoundNotice = "Bad sound file";

// The files of a list's reading that a session refused and System Messages named.
struct RefusedSounds {
  int reading = -1;  // the list's readings() they belong to
  QSet<QString> files;
};

// Whether channel c can play the sound at `stored` (a stored path). When it cannot, the
// channel's notice shows kBadSoundNotice on a red box and System Messages names the file
// and the reason; nothing is played and the caller goes on as after a playback. A session
// passes the list it plays from (`list` >= 0): a file of it is named once until the list
// is read again, not at every pass through the list.
bool soundPlayable(TForm1& form, int c, const QString& stored, int list = -1);

// Makes `stored` channel c's playback sound (its string value 2), suspends the channel's
// recording when "Don't record playbacks" is checked, and plays the sound. Recording
// resumes when the sound has played (notification 6).
void playOnChannel(TForm1& form, int c, const QString& stored);

// An empty list says why (no folder, no files, the mask) on its song label and tooltip,
// and the labels come back once the list holds files again.
void watchListContents(FileListBox* list, QLabel* song);

}  // namespace tirra::training
