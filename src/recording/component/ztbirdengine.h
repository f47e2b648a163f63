#pragma once
// The recording component's engine: opens the sound devices the birds use, starts and
// stops every registered bird control, and runs the recording worker.
#include <QList>
#include <QWidget>
#include <memory>

class TztBird;
namespace tirra::rec {
class SoundCache;
class OutputStream;
}

class TztBirdEngine : public QWidget {
  Q_OBJECT
 public:
  explicit TztBirdEngine(QWidget* parent = nullptr);
  ~TztBirdEngine() override;

  void addBird(TztBird* bird);
  const QList<TztBird*>& birds() const { return birds_; }

  // Starts every active bird (state with the active bit); the result is informative only
  // (0 started, 1 already running). A bird that cannot record says why in its input
  // description and on its view; with no sound device at all the engine still runs.
  long StartEngine();
  // Stops all birds and closes every open file properly (returns 0).
  long StopEngine();
  bool isRunning() const { return running_; }

  // A bird control going away (stops the engine first if it runs).
  void birdDestroyed(TztBird* bird);

  // The playback sounds, decoded and kept for the engine's life (across starts and
  // stops); the owner has the sounds its lists play next decoded ahead.
  tirra::rec::SoundCache& sounds() { return *sounds_; }

  // The period, in frames, of the output stream the bird plays into while recording
  // runs; 0 when it plays into none.
  unsigned long outputPeriod(const TztBird* bird) const;
  // How long the device takes to play what its stream hands it, as the sound system
  // reports it (one period of the stream not included); 0 when it plays into none.
  double outputDeviceLatencyMs(const TztBird* bird) const;
  // Times the bird's output ran out of sound to play since the start (0 without one).
  std::uint64_t outputUnderflows(const TztBird* bird) const;

 private:
  // The output stream the bird plays into while recording runs, or none.
  const tirra::rec::OutputStream* outputOf(const TztBird* bird) const;
  struct Running;
  struct Plan;
  // StartEngine's steps, in order.
  Plan plan(Running& run);
  void openInputs(Running& run, const Plan& planned);
  void openOutputs(Running& run, const Plan& planned);
  void startWorker(Running& run);

  QList<TztBird*> birds_;
  std::unique_ptr<tirra::rec::SoundCache> sounds_;
  std::unique_ptr<Running> run_;
  bool running_ = false;
};
