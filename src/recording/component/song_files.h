#pragma once
// Recorded song as a channel's input: which files a file input plays and why a file or
// folder cannot be played. Plain functions over paths (no window), so the setup dialog,
// the engine and the file input's own thread judge a file the same way.
//
// Threads: any thread.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace tirra::rec {

// A file input is stored in the channel's usual input columns, which other programs
// share (no column is added for it): the input module (string 9) is "File", the input
// device (string 10) holds the file's or folder's path, and the input number (long 21)
// the seconds of silence played after each file.
inline constexpr char kFileInputModule[] = "File";
bool isFileInput(const QString& inputModule);
// The input device column is varchar(100): a longer path cannot be stored.
inline constexpr int kMaxStoredInputPath = 100;
inline constexpr int kMaxGapSeconds = 3600;

// "file: <path>, gap <n> s", the input description (string 6) of a file input.
QString fileInputDescription(const QString& storedPath, std::int32_t gapSeconds);

// Why a WAV file cannot be played into a channel, as a notice naming the file; empty when
// it can. The station records 16-bit PCM mono at 44100 Hz and plays song in that form
// only: a file of another rate or channel count is refused with the reason. Reads only
// the file's headers.
QString songFileProblem(const QString& localFile);

// What a file input plays: a WAV file, or the .wav files of a folder in name order.
struct SongList {
  QStringList files;    // local paths of the files to play, in order
  QStringList notices;  // one per file of the folder that is skipped, saying why
  QString refusal;      // "invalid: ..." when nothing at all can be played
};
SongList listSongs(const QString& storedPath);

// Why the setup dialog cannot accept this path for a file input; empty when it can.
QString fileInputPathProblem(const QString& storedPath);

}  // namespace tirra::rec
