/*
 * Decides which WAV files a stored path stands for and words the reason when a file or path cannot
 * be used. listSongs resolves the path and puts each candidate through songFileProblem, so a
 * single file and a folder's files meet the same test. fileInputPathProblem is the lighter check
 * for the dialog: it looks at length and existence but opens no audio file. The functions keep no
 * state between calls.
 */
#include "recording/component/song_files.h"

#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/paths.h"
#include "recording/component/wav_files.h"

namespace tirra::rec {

// Spaces around the module and its letter case do not matter: " file " counts as a file input.
bool isFileInput(const QString& inputModule) {
  return inputModule.trimmed().compare(QLatin1String(kFileInputModule), Qt::CaseInsensitive) == 0;
}

// The gap is clamped before it is shown: a stored 5000 reads "gap 3600 s".
QString fileInputDescription(const QString& storedPath, std::int32_t gapSeconds) {
  return QStringLiteral("file: %1, gap %2 s").arg(storedPath).arg(std::clamp(gapSeconds, 0, kMaxGapSeconds));
}

// The first failing test gives the answer, so a file with several faults is reported with one.
QString songFileProblem(const QString& localFile) {
  const QString name = QFileInfo(localFile).fileName();
  const QString wav = unplayableWavReason(localFile);
  if (!wav.isEmpty()) return QStringLiteral("%1: %2").arg(name, wav);
  // libsndfile expects the format field to be zero when a file is opened for reading, hence the
  // empty braces.
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(localFile).constData(), SFM_READ, &info);
  if (!f) return QStringLiteral("%1: not a readable WAV file").arg(name);
  sf_close(f);
  // The format field packs container and sample encoding together; each mask picks out one part.
  // Plain, extensible and RF64 headers all count as WAV.
  const int container = info.format & SF_FORMAT_TYPEMASK;
  if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX && container != SF_FORMAT_RF64)
    return QStringLiteral("%1: not a WAV file").arg(name);
  if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16)
    return QStringLiteral("%1 is not 16-bit PCM; the station records 16-bit PCM").arg(name);
  if (info.samplerate != kSampleRate)
    return QStringLiteral("%1 is %2 Hz; the station records at %3 Hz").arg(name).arg(info.samplerate).arg(kSampleRate);
  if (info.channels != 1)
    return QStringLiteral("%1 has %2 channels; the station records one (mono)").arg(name).arg(info.channels);
  return {};
}

// A bad single file becomes the refusal, as nothing is left to play. In a folder a bad file only
// adds a notice and the others still play; if none is left, both the notices and a refusal are
// returned.
SongList listSongs(const QString& storedPath) {
  SongList out;
  if (storedPath.trimmed().isEmpty()) {
    out.refusal = QStringLiteral("invalid: no song file or folder is chosen");
    return out;
  }
  const QString local = tirra::localPath(storedPath);
  const QFileInfo info(local);
  if (!info.exists()) {
    out.refusal = QStringLiteral("invalid: %1 does not exist").arg(storedPath);
    return out;
  }
  if (!info.isDir()) {
    const QString problem = songFileProblem(local);
    if (problem.isEmpty())
      out.files.append(local);
    else
      out.refusal = QStringLiteral("invalid: %1").arg(problem);
    return out;
  }
  const QDir dir(local);
  QStringList names = dir.entryList({QStringLiteral("*.wav")}, QDir::Files | QDir::Readable | QDir::Hidden,
                                    QDir::NoSort);
  // The ending is compared without regard to case, so "a.WAV" stays in the list.
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const QString& n) { return !n.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive); }),
              names.end());
  // Name order, the same on every machine whatever its language settings.
  std::sort(names.begin(), names.end());
  for (const QString& n : names) {
    const QString file = dir.filePath(n);
    const QString problem = songFileProblem(file);
    if (problem.isEmpty())
      out.files.append(file);
    else
      out.notices.append(QStringLiteral("File input: %1 (skipped)").arg(problem));
  }
  if (names.isEmpty())
    out.refusal = QStringLiteral("invalid: %1 holds no WAV file").arg(storedPath);
  else if (out.files.isEmpty())
    out.refusal = QStringLiteral("invalid: %1 holds no WAV file that can be played").arg(storedPath);
  return out;
}

// The length is measured after trimming, the same form choice() hands back: 100 characters pass,
// 101 do not.
QString fileInputPathProblem(const QString& storedPath) {
  const QString p = storedPath.trimmed();
  if (p.isEmpty()) return QStringLiteral("Choose a WAV file or a folder of WAV files to play into this channel.");
  if (p.size() > kMaxStoredInputPath)
    return QStringLiteral("The path is %1 characters long; a channel can store at most %2. "
                          "Move the song files to a folder with a shorter path.")
        .arg(p.size())
        .arg(kMaxStoredInputPath);
  if (!QFileInfo::exists(tirra::localPath(p))) return QStringLiteral("%1 does not exist.").arg(p);
  return {};
}

}  // namespace tirra::rec
