/*
 * Finds half-written recordings by their file names alone, then settles each one by itself. The
 * recording worker lists them per active channel before its first pass and hands them over one at
 * a time. Each file has its header repaired first, since both the length and the peak count depend
 * on it; a triggered one is then run through a fresh detector with the channel's settings. Each
 * outcome, failures included, comes back as one sentence for the log.
 */
#include "recording/component/leftovers.h"

#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "recording/component/wav_files.h"

namespace tirra::rec {

QStringList leftoverRecordings(const QString& localTempFolder, const QString& letter) {
  QStringList out;
  const QDir dir(localTempFolder);
  if (letter.trimmed().isEmpty() || !dir.exists()) return out;
  // The letter as recordingFileName writes it; the bird's name may have changed since.
  const QString cleanLetter = QFileInfo(recordingFileName(QStringLiteral("b"), letter, QDateTime())).fileName().section('_', 1, 1);
  // The greedy start lets the bird's name hold underscores: with letter A,
  // "my_bird_A_<time>_2.wav" matches. Group 1 is the time without the "_2" counter.
  const QRegularExpression name(QStringLiteral(R"(^.+_%1_(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3})(_\d+)?\.wav$)")
                                    .arg(QRegularExpression::escape(cleanLetter)),
                                QRegularExpression::CaseInsensitiveOption);
  // Oldest first, by the moment in the name.
  std::vector<std::pair<QString, QString>> found;
  for (const QString& n : dir.entryList({QStringLiteral("*.wav")}, QDir::Files)) {
    const QRegularExpressionMatch m = name.match(n);
    if (m.hasMatch()) found.emplace_back(m.captured(1), n);
  }
  // The time has fixed-width fields from year down to milliseconds, so text order is time order;
  // equal times fall back to the file name.
  std::sort(found.begin(), found.end());
  for (const auto& f : found) out << dir.filePath(f.second);
  return out;
}

namespace {

// Peaks of the file's sound by the channel's detection (files hold scaled sound).
std::int64_t peaksInFile(const QString& localFile, const RecorderSettings& channel, QString* error) {
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(localFile).constData(), SFM_READ, &info);
  if (!f) {
    *error = QString::fromLocal8Bit(sf_strerror(nullptr));
    // Kept apart from 0, which means a readable file without peaks and may lead to deletion.
    return -1;
  }
  RecorderSettings judge = channel;
  judge.active = false;
  judge.inputScaler = 1.0f;
  ChannelRecorder detector(nullptr);
  detector.configure(judge);
  // libsndfile counts items here, not frames, and wants a multiple of the channel count: two
  // channels give 131072 items.
  std::vector<std::int16_t> block(static_cast<std::size_t>(65536) * static_cast<std::size_t>(std::max(1, info.channels)));
  std::int64_t peaks = 0;
  for (;;) {
    const sf_count_t got = sf_read_short(f, block.data(), static_cast<sf_count_t>(block.size()));
    if (got <= 0) break;
    peaks += detector.countPeaks(block.data(), static_cast<std::size_t>(got));
  }
  sf_close(f);
  return peaks;
}

}  // namespace

QString recoverLeftover(const QString& localFile, const RecorderSettings& channel) {
  const QString name = QFileInfo(localFile).fileName();
  const QString what = QStringLiteral("Recording left unfinished by the last run, %1: ").arg(name);
  QString error;
  const std::int64_t frames = repairWavHeader(localFile, &error);
  if (frames < 0) return what + QStringLiteral("cannot be repaired (%1); it stays in %2").arg(error, localFile);
  if (frames == 0) {
    QFile::remove(localFile);
    return what + QStringLiteral("held no sound and was deleted");
  }
  const double seconds = static_cast<double>(frames) / kSampleRate;
  const QString stage1 = channel.stage1Folder.trimmed().isEmpty() ? QString() : tirra::localPath(channel.stage1Folder);
  // A power cut between keeping a recording and removing it from the temporary folder
  // leaves it in both.
  const QFileInfo already(QDir(stage1).filePath(name));
  // Without a stage-1 folder the QDir above means the current directory, so that case is ruled out
  // first. A copy of another size does not count as kept, and the file goes on to the keep rule.
  if (!stage1.isEmpty() && already.isFile() && already.size() == QFileInfo(localFile).size()) {
    QFile::remove(localFile);
    return what + QStringLiteral("was kept already as %1; the copy in the temporary folder was removed").arg(already.filePath());
  }
  bool keep = true;
  QString because;
  if (channel.mode == RecorderSettings::Mode::Trigger) {
    const std::int64_t peaks = peaksInFile(localFile, channel, &error);
    if (peaks < 0) return what + QStringLiteral("cannot be read (%1); it stays in %2").arg(error, localFile);
    // The limit itself is enough: with 5 needed, 5 peaks keep the file and 4 delete it. Other
    // modes skip the count and leave keep true.
    keep = peaks >= channel.peaksToKeep;
    because = QStringLiteral(", %1 peaks, %2 needed").arg(peaks).arg(channel.peaksToKeep);
  }
  const QString length = QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
  if (!keep) {
    QFile::remove(localFile);
    return what + QStringLiteral("repaired (%1%2) and deleted by the keep rule").arg(length, because);
  }
  const QString kept = keepRecording(localFile, stage1, &error);
  if (kept.isEmpty()) return what + QStringLiteral("repaired (%1) but not kept: %2").arg(length, error);
  return what + QStringLiteral("repaired (%1%2) and kept as %3").arg(length, because, kept);
}

}  // namespace tirra::rec
