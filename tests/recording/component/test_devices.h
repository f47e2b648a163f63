#pragma once
// The sound devices the recording component's tests run on. PortAudio reads ALSA's
// configuration when it starts, so a test program picks one of these before the first
// engine start or device listing.
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "recording/component/paced_sink.h"
#include "recording/component/sound_helpers.h"

class QDialog;

namespace tirra::test {

// ALSA with its own configuration only: no device unless the machine has a sound card.
void selectNoSoundDevice();
// True when PortAudio finds no device at all now.
bool noSoundDevice();

// The file-backed test device "birdbox" (tests/recording/component/birdbox.conf.in).
class BirdBox {
 public:
  static constexpr const char* kName = "birdbox";
  // How the device plays: into a pipe drained at a card's pace (the tests' device), or
  // through a card that keeps a sound card's time and reports what it holds
  // (realtime_card.cpp, for the benchmarks that time the first sample heard).
  enum class Playback { PacedPipe, RealTimeCard };
  // The one device of this process; the first call writes its configuration and selects it,
  // playing through a paced pipe unless it asks for the card (a later call asking for the
  // other playback throws; one asking for none takes the device as it is).
  static BirdBox& instance(std::optional<Playback> playback = std::nullopt);

  QString inputFile() const { return dir_.filePath(QStringLiteral("in.raw")); }
  // Writes the capture input: one sample list per device input, interleaved.
  void setInput(const std::vector<Samples>& inputs) const;
  // Playback goes to a pipe: drained at the pace of a card with two outputs, or as soon
  // as the real-time card plays it.
  PacedSink& output() { return *output_; }
  // One output of what was played since the last forgetPlayed(), the device having had
  // `outputs` outputs.
  Samples played(int outputs, int output) const;
  // Frames played since forgetPlayed() and those waiting in the device's own buffer.
  std::size_t framesHandedOver(int outputs) const;
  // What was played so far is no longer played()'s (each test begins with none).
  void forgetPlayed();

 private:
  explicit BirdBox(Playback playback);
  Playback playback_;
  QTemporaryDir dir_;  // a path without spaces: ALSA_CONFIG_PATH cannot hold them
  std::unique_ptr<PacedSink> output_;
  qsizetype playedFrom_ = 0;
};

// Answers a channel's settings dialog as a user does: the bird box's first input and
// first output. Returns the dialog's result for a prompts script.
int chooseBirdBoxInSetupDialog(QDialog* d);

}  // namespace tirra::test
