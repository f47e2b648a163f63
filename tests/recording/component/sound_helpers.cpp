/*
 * Builds 16-bit test sounds in memory, moves them to and from WAV files through libsndfile, and
 * provides a small tmpfs disk that can be filled up. The generators and readWav() share one sample
 * type, so a test can write a sound, let the recorder work and compare the result sample by
 * sample. Failures come back as false, an unset ok or a stored error text, not as exceptions.
 */
#include "recording/component/sound_helpers.h"

#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/mount.h>
#include <cstdlib>

namespace tirra::test {

Samples silence(std::size_t n) { return Samples(n, 0); }

// The phase comes from k % period, so each cycle repeats exactly the same samples. With amplitude
// 1000 and period 10, sample 0 is 1000 and sample 5 is -1000. The period must not be zero, and the
// amplitude must fit in 16 bits.
Samples burst(std::size_t length, int amplitude, int period) {
  Samples s(length);
  for (std::size_t k = 0; k < length; ++k)
    s[k] = static_cast<std::int16_t>(std::lround(amplitude * std::cos(2.0 * M_PI * static_cast<double>(k % period) / period)));
  return s;
}

Samples tone(std::size_t length, int amplitude, double hz) {
  Samples s(length);
  for (std::size_t k = 0; k < length; ++k)
    s[k] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(k) / 44100.0)));
  return s;
}

int peaksIn(const Samples& s, int threshold) {
  int peaks = 0;
  int last = 0;  // 1 above +threshold, -1 below -threshold, 0 within
  for (std::int16_t v : s) {
    // A sample equal to the threshold counts as within. At threshold 100, the samples 150, 160,
    // 50, 170, -150 give 3 peaks: 160 continues the first, the dip to 50 ends it, and the direct
    // swing to -150 counts anew.
    const int side = v > threshold ? 1 : (v < -threshold ? -1 : 0);
    if (side != 0 && side != last) ++peaks;
    last = side;
  }
  return peaks;
}

void append(Samples& to, const Samples& more) { to.insert(to.end(), more.begin(), more.end()); }

WavContent readWav(const QString& path) {
  WavContent c;
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!f) return c;
  c.sampleRate = info.samplerate;
  c.channels = info.channels;
  c.format = info.format;
  c.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_read_short(f, c.samples.data(), static_cast<sf_count_t>(c.samples.size()));
  sf_close(f);
  // A file shorter than its header says leaves zeros at the end of samples and ok false.
  c.ok = got == static_cast<sf_count_t>(c.samples.size());
  return c;
}

bool writeWav(const QString& path, const Samples& s, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) return false;
  const sf_count_t n = sf_write_short(f, s.data(), static_cast<sf_count_t>(s.size()));
  sf_close(f);
  return n == static_cast<sf_count_t>(s.size());
}

QStringList wavFiles(const QString& folder) {
  QStringList out;
  const QDir dir(folder);
  if (!dir.exists()) return out;
  for (const QString& name : dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
    out << dir.filePath(name);
  return out;
}

SmallDisk::SmallDisk(const QString& dir, const char* size) : dir_(dir) {
  QDir().mkpath(dir);
  // The size goes to tmpfs as mount data, so it is an option string such as size=64k, not a bare
  // number.
  mounted_ = ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, size) == 0;
  if (!mounted_) error_ = std::strerror(errno);
}

SmallDisk::~SmallDisk() {
  // A lazy unmount succeeds even while a file on the disk is still open.
  if (mounted_) ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
}

void SmallDisk::fill() {
  QFile f(dir_ + "/filler");
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  const QByteArray block(4096, 'x');
  // QFile buffers writes, so only the flush shows that the disk is full. Single bytes then take
  // what a whole block could not.
  while (f.write(block) == block.size() && f.flush()) {
  }
  const QByteArray byte(1, 'x');
  while (f.write(byte) == 1 && f.flush()) {
  }
}

void SmallDisk::free() { QFile::remove(dir_ + "/filler"); }

}  // namespace tirra::test
