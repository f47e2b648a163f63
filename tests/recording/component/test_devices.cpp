/*
 * Selects the ALSA configuration a test process runs on, and builds the file-backed bird box from
 * a template. The constructor fills in the template's paths, creates the playback sink, and points
 * ALSA_CONFIG_PATH at the result. After that, setInput() supplies what the device captures, while
 * played() and framesHandedOver() read the sink's bytes from the mark that forgetPlayed() sets.
 */
#include "recording/component/test_devices.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>

#include "recording/component/audio_devices.h"

namespace tirra::test {

namespace {
void selectConfiguration(const QString& file) {
  qputenv("ALSA_CONFIG_PATH", QFile::encodeName(file));
}
}  // namespace

void selectNoSoundDevice() {
  // ALSA's own configuration alone defines no device beyond the machine's sound cards
  // (PortAudio cannot start from an empty configuration).
  selectConfiguration(QStringLiteral("/usr/share/alsa/alsa.conf"));
}

bool noSoundDevice() {
  tirra::rec::AudioSession session;
  return session.devices().isEmpty();
}

BirdBox& BirdBox::instance(std::optional<Playback> playback) {
  // The argument counts only when the box is built. If the constructor throws, the static stays
  // unbuilt and the next call tries again.
  static BirdBox box(playback.value_or(Playback::PacedPipe));
  if (playback && box.playback_ != *playback) throw std::logic_error("the bird box plays the other way in this process");
  return box;
}

BirdBox::BirdBox(Playback playback)
    : playback_(playback), dir_(QDir::tempPath() + QStringLiteral("/tirra-birdbox-XXXXXX")) {
  const QString source = qEnvironmentVariable("TIRRA_SOURCE_DIR");
  const bool card = playback == Playback::RealTimeCard;
  const QString name = card ? QStringLiteral("birdbox-realtime.conf.in") : QStringLiteral("birdbox.conf.in");
  QFile in(source + QStringLiteral("/tests/recording/component/") + name);
  if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("the bird box's configuration is not found (TIRRA_SOURCE_DIR)");
  QByteArray text = in.readAll();
  text.replace("@IN_FILE@", QFile::encodeName(inputFile()));
  // The sink is made before the text is completed because its path goes into the configuration.
  // The real-time card keeps the time itself, so there the sink follows the writer instead of
  // setting the pace.
  output_ = std::make_unique<PacedSink>(dir_.filePath(QStringLiteral("out.pipe")), 2, true,
                                        card ? PacedSink::Pace::Writer : PacedSink::Pace::Card);
  text.replace("@OUT_FILE@", QFile::encodeName(output_->path()));
  if (card) {
    const QByteArray lib = qgetenv("TIRRA_REALTIME_CARD_LIBRARY");
    if (lib.isEmpty()) throw std::runtime_error("TIRRA_REALTIME_CARD_LIBRARY is not set");
    text.replace("@CARD_LIB@", lib);
  }
  const QString conf = dir_.filePath(QStringLiteral("birdbox.conf"));
  QFile out(conf);
  if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write birdbox.conf");
  out.write(text);
  out.close();
  // One silent frame, so that the input file exists before a device is opened on it.
  setInput({silence(1)});
  // ALSA's own file stays first in the list, and the bird box is defined on top of it.
  qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + QFile::encodeName(conf));
}

void BirdBox::setInput(const std::vector<Samples>& inputs) const {
  std::size_t frames = 0;
  for (const Samples& s : inputs) frames = std::max(frames, s.size());
  // Shorter inputs are padded with silence to the longest. Inputs {1, 2, 3} and {9} become 1, 9,
  // 2, 0, 3, 0.
  std::vector<std::int16_t> interleaved(frames * inputs.size(), 0);
  for (std::size_t c = 0; c < inputs.size(); ++c)
    for (std::size_t i = 0; i < inputs[c].size(); ++i) interleaved[i * inputs.size() + c] = inputs[c][i];
  QFile f(inputFile());
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write in.raw");
  f.write(reinterpret_cast<const char*>(interleaved.data()), static_cast<qint64>(interleaved.size() * 2));
}

std::size_t BirdBox::framesHandedOver(int outputs) const {
  // Everything here is in bytes, two to a sample. With 400 kept, the mark at 80, 80 queued and two
  // outputs, the result is 400 / 2 / 2 = 100 frames.
  const std::int64_t bytes = output_->kept().size() - playedFrom_ + output_->queued();
  return static_cast<std::size_t>(bytes / 2 / outputs);
}

// Only the mark moves; the sink keeps its earlier bytes.
void BirdBox::forgetPlayed() { playedFrom_ = output_->kept().size(); }

Samples BirdBox::played(int outputs, int output) const {
  Samples out;
  const QByteArray raw = output_->kept().mid(playedFrom_);
  const auto* s = reinterpret_cast<const std::int16_t*>(raw.constData());
  // The division drops an unfinished last frame: 10 bytes on two outputs give 2 frames. The number
  // of outputs must match what the device was opened with, or samples of different outputs get
  // mixed.
  const std::size_t frames = static_cast<std::size_t>(raw.size()) / 2 / static_cast<std::size_t>(outputs);
  out.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) out[i] = s[i * static_cast<std::size_t>(outputs) + static_cast<std::size_t>(output)];
  return out;
}

// The dialog must have all four combo boxes under these object names. A device text that is not
// listed gives index -1, which clears the selection. The dialog is not closed here; the caller
// gets the result code.
int chooseBirdBoxInSetupDialog(QDialog* d) {
  auto* in = d->findChild<QComboBox*>("inputDevice");
  auto* out = d->findChild<QComboBox*>("outputDevice");
  in->setCurrentIndex(in->findText("birdbox (ALSA)"));
  d->findChild<QComboBox*>("inputChannel")->setCurrentIndex(0);
  out->setCurrentIndex(out->findText("birdbox (ALSA)"));
  d->findChild<QComboBox*>("outputChannel")->setCurrentIndex(0);
  return int(QDialog::Accepted);
}

}  // namespace tirra::test
