#pragma once
// The target editor: where the user chooses the syllable a channel's song-targeted
// feedback answers. The channel's kept recordings are listed; the one chosen is read off
// the window's thread and shown as a sonogram the user drags over. A slice of 5 to 50 ms
// becomes an example of the target; the template made from the examples is shown as a
// small picture. Scoring the template on the recordings that hold an example or a mark
// shows where a threshold can go and proposes one. "Use this target" hands the examples
// and the threshold to whoever opened the editor (targetChosen).
//
// Non-modal: show() it; it reads and scores on its own threads and waits for them only
// when it is destroyed.
#include <QDialog>
#include <QImage>
#include <QMetaType>
#include <QStringList>
#include <QThreadPool>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "feedback/rules/feedback_plan.h"
#include "feedback/rules/syllable_template.h"
#include "feedback/rules/threshold_evidence.h"
#include "feedback/view/target_choice.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace tirra::feedback {

// A recording as the editor shows it: its samples (mono, 44.1 kHz, -1..1) and the
// picture of its sonogram, one column per frame, low frequencies at the bottom.
struct RecordingSonogram {
  QString file;
  std::shared_ptr<const std::vector<float>> samples;
  double sampleRate = 0;
  int fftSize = 0;
  int hop = 0;
  QImage image;
  QString error;  // why there is nothing to show, when there is not

  double durationMs() const { return samples && sampleRate > 0 ? 1000.0 * double(samples->size()) / sampleRate : 0; }
};

// Reads a WAV file (mixed to mono, at 44.1 kHz) and makes its sonogram's picture. Any
// thread.
RecordingSonogram readRecordingSonogram(const QString& localFile);

// The sonogram the user drags over ("targetSonogram"): a time window of the recording,
// msPerPixel() wide per pixel from viewStartMs(), with the frequency axis on the left and
// time in ms along the bottom. A left-button drag selects a time slice (snapped to whole
// samples); the ends of the examples and the marks in this recording are drawn as lines.
class TargetSonogramPlot : public QWidget {
  Q_OBJECT
 public:
  explicit TargetSonogramPlot(QWidget* parent = nullptr);

  void setRecording(const RecordingSonogram& r);  // clears the selection, view at the start
  const RecordingSonogram& recording() const { return rec_; }
  void setMessage(const QString& text);  // shown while there is no recording

  // 0 fits the whole recording into the plot.
  void setMsPerPixel(double ms);
  double msPerPixel() const;
  void setViewStartMs(double ms);  // kept within the recording
  double viewStartMs() const { return viewStartMs_; }
  double visibleMs() const;
  QRect plotRect() const;  // the picture's area inside the axes
  double msAtX(double x) const;
  double xAtMs(double ms) const;

  // The selection, in samples of the recording; none while end <= begin.
  bool hasSelection() const { return selEnd_ > selBegin_; }
  std::uint64_t selectionBegin() const { return selBegin_; }
  std::uint64_t selectionEnd() const { return selEnd_; }
  double selectionStartMs() const;
  double selectionLengthMs() const;
  void clearSelection();

  void setLines(const std::vector<double>& exampleEndsMs, const std::vector<double>& marksMs);

 signals:
  void selectionChanged();
  void viewChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  std::uint64_t sampleAtX(double x) const;
  void dragTo(double x);

  RecordingSonogram rec_;
  QString message_;
  double msPerPixel_ = 1;  // 0: the whole recording
  double viewStartMs_ = 0;
  std::uint64_t selBegin_ = 0;
  std::uint64_t selEnd_ = 0;
  std::uint64_t anchor_ = 0;
  bool dragging_ = false;
  std::vector<double> exampleEnds_;
  std::vector<double> marks_;
};

// The scores of a threshold's evidence on a 0..1 axis ("targetEvidence"): the hits at the
// marks above, the best scores elsewhere below, the threshold as a line.
class EvidenceStrip : public QWidget {
  Q_OBJECT
 public:
  explicit EvidenceStrip(QWidget* parent = nullptr);
  void setEvidence(const std::optional<ThresholdEvidence>& e);
  void setThreshold(double t);
  QSize sizeHint() const override { return {360, 56}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<ThresholdEvidence> evidence_;
  double threshold_ = 0;
};

class TargetEditor : public QDialog {
  Q_OBJECT
 public:
  // channel: 1-10. recordings: the channel's kept WAV files, newest first (the first 50
  // are listed). examples and threshold: the target as it is now (may be empty).
  TargetEditor(int channel, const QStringList& recordings, std::vector<TargetExample> examples,
               const DetectorSettings& settings, double threshold, QWidget* parent = nullptr);
  ~TargetEditor() override;

  int channel() const { return channel_; }
  const std::vector<TargetExample>& examples() const { return examples_; }
  const std::vector<TargetMark>& marks() const { return marks_; }
  // The template of the examples; empty while they make none.
  const std::optional<SyllableTemplate>& syllableTemplate() const { return template_; }
  const std::optional<ThresholdEvidence>& evidence() const { return evidence_; }
  double threshold() const;
  // True while a recording is being read or the recordings scored.
  bool busy() const { return reading_ || scoring_; }

 signals:
  // "Use this target": the examples and the threshold chosen. The editor then closes.
  void targetChosen(std::vector<tirra::feedback::TargetExample> examples, double threshold);

 private:
  void chooseRecording(int row);
  void showRecording(std::uint64_t serial, const RecordingSonogram& r);
  void selectionChanged();
  void addExample();
  void removeExample();
  void addMark();
  void removeMark();
  void examplesChanged(bool rebuildTemplate);
  void refreshLines();
  void score();
  void showEvidence(std::uint64_t serial, const std::optional<ThresholdEvidence>& e, const QString& problems);
  void useTarget();
  void zoomChanged();
  void viewChanged();
  void setMessage(const QString& text);
  void updateButtons();

  int channel_ = 0;
  DetectorSettings settings_;
  std::vector<TargetExample> examples_;
  std::vector<TargetMark> marks_;
  std::optional<SyllableTemplate> template_;
  std::optional<ThresholdEvidence> evidence_;
  std::uint64_t readSerial_ = 0;   // the recording chosen last; older reads are dropped
  std::uint64_t targetSerial_ = 0;  // the examples and marks; older scores are dropped
  bool reading_ = false;
  bool scoring_ = false;
  bool syncingScroll_ = false;

  QListWidget* recordings_ = nullptr;
  TargetSonogramPlot* plot_ = nullptr;
  QComboBox* zoom_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QLabel* selection_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* mark_ = nullptr;
  QListWidget* exampleList_ = nullptr;
  QPushButton* remove_ = nullptr;
  QListWidget* markList_ = nullptr;
  QPushButton* removeMark_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* templateInfo_ = nullptr;
  QPushButton* score_ = nullptr;
  EvidenceStrip* evidenceStrip_ = nullptr;
  QLabel* evidenceText_ = nullptr;
  QDoubleSpinBox* threshold_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* use_ = nullptr;
  QPushButton* cancel_ = nullptr;

  // Last member: destroyed first, after the destructor has waited for its tasks.
  QThreadPool pool_;
};

}  // namespace tirra::feedback

Q_DECLARE_METATYPE(std::vector<tirra::feedback::TargetExample>)
