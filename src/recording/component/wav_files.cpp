/*
 * Writes recordings as WAV files, names them, moves them to the folder where they are kept, and
 * checks, mends or decodes WAV files. A recording passes through open, write and close of a
 * WavWriter, which puts the real sizes into the header last; keepRecording then gives the closed
 * file a free name in the target folder. A file that missed its close still has the sizes of an
 * empty one, and repairWavHeader derives them from the file's length. The playback half walks the
 * chunks by hand before libsndfile opens the file, so a cut-off file is refused with a precise
 * reason.
 */
#include "recording/component/wav_files.h"

#include "platform/file_names.h"

#include "platform/paths.h"

#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace tirra::rec {

namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

constexpr int kHeaderBytes = 44;

// Least significant byte first, as WAV fields are stored, whatever the machine's own order: 44100
// (0xAC44) becomes the bytes 44 AC 00 00.
void put32(char* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
}
void put16(char* b, std::uint16_t v) {
  b[0] = static_cast<char>(v & 0xFFu);
  b[1] = static_cast<char>(v >> 8);
}

// The RIFF size and the data size for dataBytes of sound after a header of headerBytes;
// sizes beyond what the fields hold are capped.
std::uint32_t riffSize(std::int64_t headerBytes, std::int64_t dataBytes) {
  // The RIFF size leaves out its own first 8 bytes, the "RIFF" tag and the size field: a 44-byte
  // header with 88200 bytes of sound gives 88236.
  return static_cast<std::uint32_t>(std::min<std::int64_t>(headerBytes - 8 + dataBytes, 0xFFFFFFFFLL));
}
// The cap is also the value riffProblem reads as "to the end of the file", so a file too long for
// the field is not reported as truncated.
std::uint32_t dataSize(std::int64_t dataBytes) {
  return static_cast<std::uint32_t>(std::min<std::int64_t>(dataBytes, 0xFFFFFFFFLL));
}

// Writes all of n bytes at the file's position; false with errno set when it could not.
bool writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 sets no errno; giving one here keeps the caller's message from
      // quoting a stale error.
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Writes at a given offset and leaves the file position alone, so close can patch the header while
// the position stays at the end of the sound.
bool pwriteAll(int fd, const char* p, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    at += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

WavWriter::~WavWriter() { close(); }

void WavWriter::fail(const QString& what) {
  // The first message is kept: what fails afterwards, in close for example, is usually a
  // consequence and would hide the cause.
  if (!failed_) error_ = what;
  failed_ = true;
}

bool WavWriter::open(const QString& localFile) {
  // A file still open from an earlier use is finished first, while path_ and frames_ still
  // describe it. Its result is lost in the resets below, so a caller who needs it calls close
  // before opening again.
  close();
  path_ = localFile;
  error_.clear();
  failed_ = false;
  frames_ = 0;
  // O_EXCL makes the creation fail when the name is taken, so an existing recording is not
  // truncated.
  fd_ = ::open(QFile::encodeName(localFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    fail(QStringLiteral("cannot write %1: %2").arg(localFile, systemError(errno)));
    return false;
  }
  // The header as it stands until the file is finished: no sound yet.
  char h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  // With no sound yet the RIFF size is 36 and the data size 0. Both fields, at offsets 4 and 40,
  // are the ones close overwrites.
  put32(h + 4, riffSize(kHeaderBytes, 0));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, 1);  // mono
  put32(h + 24, kSampleRate);
  put32(h + 28, kSampleRate * 2);
  put16(h + 32, 2);  // bytes per frame
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, 0);
  if (!writeAll(fd_, h, sizeof h)) {
    fail(QStringLiteral("writing %1 failed (%2)").arg(localFile, systemError(errno)));
    ::close(fd_);  // it holds nothing: no empty file is left behind
    fd_ = -1;
    ::unlink(QFile::encodeName(localFile).constData());
    return false;
  }
  return true;
}

bool WavWriter::write(const std::int16_t* samples, std::size_t count) {
  // After a failure nothing more is appended, so the sound in the file has no gap: it is one
  // unbroken stretch up to the point of failure.
  if (fd_ < 0 || failed_) return false;
  if (count == 0) return true;
  static_assert(sizeof(std::int16_t) == 2, "16-bit samples");
  const off_t before = ::lseek(fd_, 0, SEEK_CUR);
  if (!writeAll(fd_, reinterpret_cast<const char*>(samples), count * 2)) {
    // Saved before the lseek below, which may change errno.
    const int err = errno;
    // A short write: the disk is full or the file system refused more. What did reach
    // the file counts, to the last whole sample.
    const off_t after = ::lseek(fd_, 0, SEEK_CUR);
    // Only whole samples count: if 5 bytes arrived, frames_ grows by 2 and close cuts off the odd
    // byte.
    if (before >= 0 && after > before) frames_ += (after - before) / 2;
    fail(QStringLiteral("writing %1 failed (%2)").arg(path_, systemError(err)));
    return false;
  }
  frames_ += static_cast<std::int64_t>(count);
  return true;
}

bool WavWriter::close() {
  // Nothing is open, so the call only repeats the last outcome. This lets the destructor and open
  // call close at any time, also after an explicit close or a failed open.
  if (fd_ < 0) return !failed_;
  // The sizes for the sound written, then everything to the disk: only a file that
  // is whole and synced is ever moved to the stage-1 folder.
  const std::int64_t bytes = frames_ * 2;
  char size[4];
  put32(size, riffSize(kHeaderBytes, bytes));
  bool ok = pwriteAll(fd_, size, 4, 4);
  put32(size, dataSize(bytes));
  ok = ok && pwriteAll(fd_, size, 4, 40);
  // The length becomes exactly 44 + 2 * frames_: after 500 samples and a stray byte, 1045 bytes
  // shrink to 1044, in step with the sizes just written.
  ok = ok && ::ftruncate(fd_, kHeaderBytes + bytes) == 0;  // no half sample at the end
  if (!ok && !failed_) fail(QStringLiteral("finishing %1 failed (%2)").arg(path_, systemError(errno)));
  // Sync and close are tried even when an earlier step failed, so that the sound that did arrive
  // is still pushed to the disk and the descriptor is released.
  if (::fsync(fd_) != 0 && !failed_) fail(QStringLiteral("finishing %1 failed (%2)").arg(path_, systemError(errno)));
  if (::close(fd_) != 0 && !failed_) fail(QStringLiteral("closing %1 failed (%2)").arg(path_, systemError(errno)));
  fd_ = -1;
  return !failed_;
}

QString recordingFileName(const QString& birdName, const QString& letter, const QDateTime& start) {
  // Trims first, then replaces path separators, control characters and the other listed ones, so a
  // name cannot lead into another folder: " a/b " gives "a-b". A blank name takes the fallback. An
  // underscore in a name stays, so the result cannot be reliably split at "_".
  auto clean = [](QString s, const QString& fallback) {
    s = s.trimmed();
    for (QChar& c : s) {
      if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QChar('-');
    }
    return s.isEmpty() ? fallback : s;
  };
  return clean(birdName, QStringLiteral("bird")) + '_' + clean(letter, QStringLiteral("x")) + '_' +
         start.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz")) + QStringLiteral(".wav");
}

QString unusedPath(const QString& localFolder, const QString& fileName) {
  const QDir dir(localFolder);
  QString candidate = dir.filePath(fileName);
  const QFileInfo fi(fileName);
  const QString base = fi.completeBaseName();
  const QString suffix = fi.suffix().isEmpty() ? QString() : '.' + fi.suffix();
  // The name is free only at this moment and is not reserved; whoever uses it must still create it
  // without replacing, as keepRecording does with link. The number goes before the last suffix:
  // "a.b.wav" becomes "a.b_2.wav".
  for (int n = 2; QFileInfo::exists(candidate); ++n)
    candidate = dir.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix));
  return candidate;
}

namespace {

// Copies src to dst through a ".part" name, synced, then gives it its name. Every
// failure says what the system answered (a full disk: "No space left on device"), and
// leaves no part file behind.
bool copyChecked(const QString& src, const QString& dst, QString* error) {
  const QString part = dst + QStringLiteral(".part");
  const QByteArray partName = QFile::encodeName(part);
  const int in = ::open(QFile::encodeName(src).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = QStringLiteral("cannot read %1: %2").arg(src, systemError(errno));
    return false;
  }
  // O_TRUNC because a part file left by an interrupted copy may still be there; its old content
  // must not show behind the new.
  const int out = ::open(partName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    *error = QStringLiteral("cannot copy %1 to %2: %3").arg(src, dst, systemError(errno));
    ::close(in);
    return false;
  }
  int failure = 0;
  char buf[65536];
  for (;;) {
    const ssize_t got = ::read(in, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failure = errno;
      break;
    }
    if (got == 0) break;
    // A write may take fewer bytes than offered, so the rest of the block is offered again before
    // the next read.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buf + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        failure = put < 0 ? errno : ENOSPC;
        break;
      }
      done += put;
    }
    if (failure) break;
  }
  if (!failure && ::fsync(out) != 0) failure = errno;
  // Some file systems report a failed write only at close, so its result counts as well; an
  // earlier error takes precedence.
  if (::close(out) != 0 && !failure) failure = errno;
  ::close(in);
  if (failure) {
    ::unlink(partName.constData());
    *error = QStringLiteral("cannot copy %1 to %2: %3").arg(src, dst, systemError(failure));
    return false;
  }
  // Compares against the source as it is now, so a source whose length changed during the copy is
  // refused too.
  if (QFileInfo(part).size() != QFileInfo(src).size()) {
    ::unlink(partName.constData());
    *error = QStringLiteral("copying %1 to %2 was incomplete").arg(src, dst);
    return false;
  }
  // link gives the finished copy its name only if that name is free, so dst is seen either
  // complete or not at all.
  if (::link(partName.constData(), QFile::encodeName(dst).constData()) == 0) {
    ::unlink(partName.constData());
    return true;
  }
  const int err = errno;
  // For targets without hard links. QFile::rename does not replace an existing file either.
  if (!QFileInfo::exists(dst) && QFile::rename(part, dst)) return true;
  ::unlink(partName.constData());
  *error = QStringLiteral("cannot name the copy %1: %2").arg(dst, systemError(err));
  return false;
}

}  // namespace

namespace {
// A new name in a folder survives a power cut only once the folder is synced.
void syncFolder(const QString& localFolder) {
  const int fd = ::open(QFile::encodeName(localFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the recording already has its new name, so a folder that cannot be synced is not
  // reported as a failure.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

// Expects a recording its writer has closed. Tries a hard link first, a checked copy when the
// folder is on another file system, and a plain rename when linking fails otherwise. Success is
// told by the returned path, not by error, which may also hold a message when the file was kept
// but its temporary name could not be removed.
QString keepRecording(const QString& tempFile, const QString& stage1LocalFolder, QString* error) {
  QString ignored;
  if (!error) error = &ignored;
  if (stage1LocalFolder.trimmed().isEmpty()) {
    *error = QStringLiteral("no stage-1 folder is set; the recording stays in %1").arg(tempFile);
    return {};
  }
  if (const QString why = tirra::folderCreationProblem(stage1LocalFolder); !why.isEmpty()) {
    *error = QStringLiteral("cannot create the stage-1 folder %1 (%2); the recording stays in %3")
                 .arg(stage1LocalFolder, why, tempFile);
    return {};
  }
  const QString fileName = QFileInfo(tempFile).fileName();
  // Only a name taken between unusedPath and link leads to another attempt; every other outcome
  // returns. The bound keeps a crowded folder from holding the worker forever.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString dst = unusedPath(stage1LocalFolder, fileName);
    // link() refuses to replace an existing file, so a kept file is never overwritten.
    if (::link(QFile::encodeName(tempFile).constData(), QFile::encodeName(dst).constData()) == 0) {
      // The new name is synced before the old one is removed, so a power cut between the two steps
      // leaves at least one name for the sound.
      syncFolder(stage1LocalFolder);
      if (::unlink(QFile::encodeName(tempFile).constData()) != 0) {
        // Both names now exist; the kept one is complete, the temporary one is a duplicate.
        *error = QStringLiteral("kept %1 but could not remove %2: %3").arg(dst, tempFile, systemError(errno));
      }
      return dst;
    }
    const int err = errno;
    if (err == EEXIST) continue;  // someone took that name meanwhile: pick another
    if (err == EXDEV) {
      if (!copyChecked(tempFile, dst, error)) {
        *error += QStringLiteral("; the recording stays in %1").arg(tempFile);
        return {};
      }
      syncFolder(stage1LocalFolder);
      QFile::remove(tempFile);
      return dst;
    }
    // File systems without hard links: rename, after checking the name is free.
    if (!QFileInfo::exists(dst) && ::rename(QFile::encodeName(tempFile).constData(),
                                            QFile::encodeName(dst).constData()) == 0) {
      syncFolder(stage1LocalFolder);
      return dst;
    }
    *error = QStringLiteral("cannot move %1 into %2: %3; the recording stays in the temporary folder")
                 .arg(tempFile, stage1LocalFolder, systemError(errno ? errno : err));
    return {};
  }
  *error = QStringLiteral("no free file name in %1").arg(stage1LocalFolder);
  return {};
}

namespace {

std::uint32_t littleEndian32(const char* b) {
  // The casts through unsigned char matter where char is signed: a byte such as 0xAC would
  // otherwise widen to 0xFFFFFFAC and overwrite the higher bytes.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[3])) << 24;
}

// The RIFF chunks up to "data": what is wrong with them, empty when the sound data the
// header announces is all there. A streaming writer's size 0xFFFFFFFF means "to the end".
QString riffProblem(QFile& file) {
  const qint64 size = file.size();
  const QByteArray head = file.read(12);
  const bool riff = head.startsWith("RIFF") || head.startsWith("RF64");
  if (head.size() < 12) {
    const QByteArray start = head.left(4);
    // Fewer than 12 bytes: "RI" could be the start of a WAV file and counts as truncated, while
    // "ab" could not.
    if (QByteArray("RIFF").startsWith(start) || QByteArray("RF64").startsWith(start))
      return QStringLiteral("the file is truncated: its header is incomplete");
    return QStringLiteral("not a WAV file");
  }
  if (!riff || head.mid(8, 4) != "WAVE") return QStringLiteral("not a WAV file");
  qint64 pos = 12;
  char chunk[8];
  while (pos + 8 <= size) {
    if (!file.seek(pos) || file.read(chunk, 8) != 8) return QStringLiteral("the file cannot be read");
    const std::uint32_t declared = littleEndian32(chunk + 4);
    const qint64 present = size - (pos + 8);
    if (QByteArray(chunk, 4) == "data") {
      // With "data" at offset 36 of a 1044-byte file, 1000 bytes are present: 1000 announced
      // passes, 1200 is reported as truncated. Chunks after the sound are not looked at.
      if (declared != 0xFFFFFFFFu && static_cast<qint64>(declared) > present)
        return QStringLiteral("the file is truncated: %1 bytes of sound announced, %2 present")
            .arg(declared)
            .arg(present);
      return {};
    }
    // Chunks are padded to an even length and the padding is not in the declared size: one of 5
    // bytes moves pos by 8 + 5 + 1 = 14. The sum is 64-bit, so a huge declared size runs past the
    // end and stops the loop instead of wrapping.
    pos += 8 + static_cast<qint64>(declared) + (declared & 1u);
  }
  return QStringLiteral("the file is truncated: it ends before its sound data");
}

}  // namespace

QString unplayableWavReason(const QString& localFile) {
  if (localFile.trimmed().isEmpty()) return QStringLiteral("no sound file is chosen");
  // By the name's own bytes (platform/file_names.h): a name that is not UTF-8 plays too.
  const QByteArray onDisk = tirra::nameOnDisk(localFile);
  if (!tirra::existsOnDisk(localFile)) return QStringLiteral("the file does not exist");
  if (!tirra::isPlainFileOnDisk(localFile)) return QStringLiteral("not a file");
  if (tirra::sizeOnDisk(localFile) == 0) return QStringLiteral("the file is empty");
  const int fd = ::open(onDisk.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return QStringLiteral("the file cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  QFile file;
  // From here the QFile owns the descriptor and closes it; only when this open fails is it closed
  // by hand.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return QStringLiteral("the file cannot be read: %1").arg(file.errorString());
  }
  const QString riff = riffProblem(file);
  file.close();
  if (!riff.isEmpty()) return riff;
  SF_INFO sf{};
  SNDFILE* f = sf_open(onDisk.constData(), SFM_READ, &sf);
  if (!f) return QStringLiteral("not a readable WAV file (%1)").arg(QString::fromLocal8Bit(sf_strerror(nullptr)));
  sf_close(f);
  if (sf.frames <= 0 || sf.channels < 1 || sf.samplerate < 1) return QStringLiteral("the file holds no sound");
  return {};
}

// Returns 0 without changing the file when it ends before its "data" chunk; -1 is for files that
// cannot be mended. The chunks before "data" are stepped over by their declared sizes, so those
// must be right; only the RIFF and data sizes are recomputed.
std::int64_t repairWavHeader(const QString& localFile, QString* error) {
  QString ignored;
  if (!error) error = &ignored;
  QFile file(localFile);
  if (!file.open(QIODevice::ReadWrite)) {
    *error = QStringLiteral("cannot open it: %1").arg(file.errorString());
    return -1;
  }
  const qint64 size = file.size();
  const QByteArray head = file.read(12);
  if (head.size() < 12) {
    // Cut off within its first bytes: if it began as a recording, it holds no sound.
    if (QByteArray("RIFF").startsWith(head.left(4))) return 0;
    *error = QStringLiteral("not a WAV file");
    return -1;
  }
  if (!head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") {
    *error = QStringLiteral("not a WAV file");
    return -1;
  }
  // Walk the chunks to "data"; its size and the RIFF size follow from the length.
  qint64 pos = 12;
  int frameBytes = 0;
  char chunk[8];
  while (pos + 8 <= size) {
    if (!file.seek(pos) || file.read(chunk, 8) != 8) break;
    const std::uint32_t declared = littleEndian32(chunk + 4);
    if (QByteArray(chunk, 4) == "fmt ") {
      const QByteArray fmt = file.read(16);
      // Bytes 12 and 13 of the format chunk hold the size of one frame across all channels, 2 for
      // a WavWriter file. The chunk must come before "data", or the length cannot be turned into
      // frames.
      if (fmt.size() == 16) frameBytes = static_cast<unsigned char>(fmt[12]) | static_cast<unsigned char>(fmt[13]) << 8;
    } else if (QByteArray(chunk, 4) == "data") {
      if (frameBytes <= 0) {
        *error = QStringLiteral("its header describes no sound format");
        return -1;
      }
      const qint64 dataStart = pos + 8;
      // A 1045-byte file with sound from offset 44 and 2-byte frames holds 1001 / 2 = 500 frames:
      // the data size becomes 1000, the RIFF size 1036 and the file 1044 bytes long.
      const qint64 frames = (size - dataStart) / frameBytes;
      const qint64 bytes = frames * frameBytes;
      char sizes[4];
      put32(sizes, riffSize(dataStart, bytes));
      bool ok = file.seek(4) && file.write(sizes, 4) == 4;
      put32(sizes, dataSize(bytes));
      ok = ok && file.seek(pos + 4) && file.write(sizes, 4) == 4;
      // flush comes before fsync because QFile buffers its writes, and fsync reaches only what the
      // kernel has already been given.
      ok = ok && file.resize(dataStart + bytes) && file.flush() && ::fsync(file.handle()) == 0;
      if (!ok) {
        *error = QStringLiteral("cannot write its header: %1").arg(file.errorString());
        return -1;
      }
      return frames;
    }
    pos += 8 + static_cast<qint64>(declared) + (declared & 1u);
  }
  return 0;  // ends before its sound begins
}

float volumeGain(std::int32_t hundredthsDb) {
  if (hundredthsDb >= 0) return 1.0f;
  // The divisor is 20 for decibels of amplitude times 100 for the hundredths: -600 (-6 dB) gives
  // 10^-0.3, about 0.5.
  return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

PlaybackSound loadPlaybackSound(const QString& localFile, float gain) {
  PlaybackSound out;
  if (localFile.trimmed().isEmpty()) {
    out.error = QStringLiteral("no sound file is set for playback");
    return out;
  }
  if (!tirra::isPlainFileOnDisk(localFile)) {
    out.error = QStringLiteral("sound file not found: %1").arg(localFile);
    return out;
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(tirra::nameOnDisk(localFile).constData(), SFM_READ, &info);
  if (!f) {
    out.error = QStringLiteral("cannot read sound file %1: %2").arg(localFile, QString::fromLocal8Bit(sf_strerror(nullptr)));
    return out;
  }
  // Zero frames pass here and give an empty sound without an error, whereas unplayableWavReason
  // refuses such a file. A negative count must stop here, as it would turn into a huge buffer
  // size.
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
    sf_close(f);
    out.error = QStringLiteral("sound file %1 has no usable sound").arg(localFile);
    return out;
  }
  std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_float(f, interleaved.data(), info.frames);
  sf_close(f);
  if (got < 0) {
    out.error = QStringLiteral("cannot read sound file %1").arg(localFile);
    return out;
  }
  // Mix to mono.
  std::vector<float> mono(static_cast<std::size_t>(got));
  const int ch = info.channels;
  for (sf_count_t i = 0; i < got; ++i) {
    float sum = 0;
    for (int c = 0; c < ch; ++c) sum += interleaved[static_cast<std::size_t>(i) * ch + c];
    // The average, not the sum, so channels that are all at full level do not exceed it.
    mono[static_cast<std::size_t>(i)] = sum / static_cast<float>(ch);
  }
  // An empty sound must take this branch: size() - 1 below is unsigned and would wrap around.
  if (info.samplerate == kSampleRate || mono.empty()) {
    out.samples = std::move(mono);
  } else {
    const double step = static_cast<double>(info.samplerate) / kSampleRate;
    // The count of output positions that fall at or before the last input sample: 3 samples at
    // 22050 Hz have step 0.5 and give floor(2 / 0.5) + 1 = 5, at 0, 0.5, 1, 1.5 and 2. One second
    // at 48 kHz gives 44100.
    const auto n = static_cast<std::size_t>(std::floor((mono.size() - 1) / step)) + 1;
    out.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double x = i * step;
      const auto k = static_cast<std::size_t>(x);
      const double frac = x - k;
      const float a = mono[k];
      // The last input sample has no right neighbour, so it stands in for one.
      const float b = k + 1 < mono.size() ? mono[k + 1] : a;
      out.samples[i] = static_cast<float>(a + (b - a) * frac);
    }
  }
  for (float& s : out.samples) s *= gain;
  return out;
}

}  // namespace tirra::rec
