// "Song feedback": one row per channel. Its controls show the channel's plan as saved (or
// a target chosen since); "Save" takes them all. A row's last column says what the
// channel answered today, or why it does not answer.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/errorguard.h"
#include "shell/tform1.h"
#include "shell/window_fit.h"

using tirra::feedback::AnswerKind;
using tirra::feedback::FeedbackPlan;

namespace {

// Object names count channels from one: stem "feedbackOn" with c = 0 gives "feedbackOn1". The page
// keeps no pointers to its controls and finds them again by these names, so a stem changed in
// addFeedbackPage must change in the show and read methods too.
QString rowName(const char* stem, int c) { return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(c + 1); }

// The range and decimals also limit what setValue() can show later: with two decimals a threshold
// of 0.634 is shown, and read back, as 0.63. The box has no parent until the caller puts it in a
// layout.
QDoubleSpinBox* spin(const QString& objectName, double lo, double hi, int decimals, const QString& suffix,
                     const QString& hint) {
  auto* s = new QDoubleSpinBox;
  s->setObjectName(objectName);
  s->setRange(lo, hi);
  s->setDecimals(decimals);
  s->setSuffix(suffix);
  s->setToolTip(hint);
  s->setMaximumWidth(82);
  return s;
}

// Holds for minutes 0 to 1439: 845 gives 14:05, and minuteOf turns that back into 845.
QTime timeOf(int minute) { return QTime(minute / 60, minute % 60); }
int minuteOf(const QTime& t) { return t.hour() * 60 + t.minute(); }

// The length given is that of the longest example: two examples of 80 and 95.5 ms read "2
// examples, 95.5 ms".
QString targetText(const FeedbackPlan& p) {
  if (p.examples.empty()) return QStringLiteral("no target");
  double ms = 0;
  for (const auto& e : p.examples) ms = std::max(ms, e.endMs - e.startMs);
  return QStringLiteral("%1 example%2, %3 ms")
      .arg(p.examples.size())
      .arg(p.examples.size() == 1 ? "" : "s")
      .arg(ms, 0, 'f', 1);
}

}  // namespace

// Builds the rows first and fills them last. The drafts and the controls tab widget must exist
// before this is called.
void TForm1::addFeedbackPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("songFeedbackPage"));
  auto* v = new QVBoxLayout(page);
  auto* intro = new QLabel(QStringLiteral(
      "A channel that answers its song listens for the target syllable as the bird sings and answers each match "
      "in the next output period: white noise or a WAV file, or nothing on a catch. Its input and output run at "
      "the output period of its setup dialog (64 frames: 1.5 ms) from the next start of recording."));
  intro->setWordWrap(true);
  intro->setMaximumWidth(760);
  v->addWidget(intro);
  auto* grid = new QGridLayout;
  // The headings match the cells by position alone. A column added here needs its widget at the
  // same place in the row loop below, and the stretch index further down must follow.
  const QStringList heads{"", "On", "Target", "", "Threshold", "Refractory", "Catch", "Steady", "Answer",
                          "Noise", "Level", "WAV file", "From", "To", "Sessions only", "Today"};
  // The headings take grid row 0, which is why channel index c sits in row c + 1.
  for (int i = 0; i < heads.size(); ++i) grid->addWidget(new QLabel(heads[i]), 0, i);
  for (int c = 0; c < 10; ++c) {
    const int row = c + 1;
    int col = 0;
    grid->addWidget(new QLabel(QString::number(c + 1)), row, col++);
    auto* on = new QCheckBox;
    on->setObjectName(rowName("feedbackOn", c));
    on->setToolTip(QStringLiteral("Answer this channel's target (once saved)"));
    grid->addWidget(on, row, col++);
    auto* target = new QLabel;
    target->setObjectName(rowName("feedbackTargetText", c));
    grid->addWidget(target, row, col++);
    auto* choose = new QPushButton(QStringLiteral("Target…"));
    choose->setObjectName(rowName("feedbackTarget", c));
    choose->setToolTip(QStringLiteral("Choose the syllable on the sonogram of a kept recording of this channel"));
    // The channel index is captured by value, because the loop has long ended when the button is
    // clicked.
    connect(choose, &QPushButton::clicked, this, [this, c] { tirra::guard([&] { openTargetEditor(c); }); });
    grid->addWidget(choose, row, col++);
    grid->addWidget(spin(rowName("feedbackThreshold", c), 0.05, 0.99, 2, "",
                         QStringLiteral("A match scores at least this (0 to 1); the target editor suggests one")),
                    row, col++);
    grid->addWidget(spin(rowName("feedbackRefractory", c), 0, 60000, 0, QStringLiteral(" ms"),
                         QStringLiteral("No answer sooner than this after the last match")),
                    row, col++);
    grid->addWidget(spin(rowName("feedbackCatch", c), 0, 100, 1, QStringLiteral(" %"),
                         QStringLiteral("This share of the matches, drawn at random, gets nothing (logged as catches)")),
                    row, col++);
    grid->addWidget(spin(rowName("feedbackSteady", c), 0, 100, 1, QStringLiteral(" ms"),
                         QStringLiteral("The answer starts this long after the target's end whenever the path is "
                                        "quicker: the same delay every time (0: as soon as it can)")),
                    row, col++);
    auto* answer = new QComboBox;
    answer->setObjectName(rowName("feedbackAnswer", c));
    // The order matters: showFeedbackPlan and feedbackPlanShown both take index 0 as noise and
    // index 1 as the file.
    answer->addItems({QStringLiteral("Noise"), QStringLiteral("WAV file")});
    grid->addWidget(answer, row, col++);
    grid->addWidget(spin(rowName("feedbackNoiseMs", c), 1, 5000, 0, QStringLiteral(" ms"),
                         QStringLiteral("How long the noise lasts")),
                    row, col++);
    grid->addWidget(spin(rowName("feedbackNoiseLevel", c), -90, 0, 0, QStringLiteral(" dB"),
                         QStringLiteral("The noise's peak level below full scale")),
                    row, col++);
    auto* sound = new QLineEdit;
    sound->setObjectName(rowName("feedbackSound", c));
    sound->setPlaceholderText(QStringLiteral("c:\\tirra\\..."));
    sound->setMaximumWidth(120);
    grid->addWidget(sound, row, col++);
    // The order of the stems puts "From" in column 12 and "To" in column 13, under their headings.
    for (const char* stem : {"feedbackFrom", "feedbackTo"}) {
      auto* t = new QTimeEdit;
      t->setObjectName(rowName(stem, c));
      t->setDisplayFormat(QStringLiteral("HH:mm"));
      t->setMaximumWidth(64);
      t->setToolTip(QStringLiteral("Answers from..to each day (equal: all day; to before from: over midnight)"));
      grid->addWidget(t, row, col++);
    }
    auto* sessions = new QCheckBox;
    sessions->setObjectName(rowName("feedbackSessions", c));
    sessions->setToolTip(QStringLiteral("Answer only while one of the channel's sessions runs"));
    grid->addWidget(sessions, row, col++);
    auto* today = new QLabel;
    today->setObjectName(rowName("feedbackToday", c));
    grid->addWidget(today, row, col++);
  }
  // Column 15 is "Today", whose text is the longest and changes as matches come in, so it gets the
  // spare width.
  grid->setColumnStretch(15, 1);
  v->addLayout(grid);
  auto* save = new QPushButton(QStringLiteral("Save song feedback"));
  save->setObjectName(QStringLiteral("feedbackSave"));
  connect(save, &QPushButton::clicked, this, [this] { tirra::guard([this] { saveFeedbackPlans(); }); });
  v->addWidget(save, 0, Qt::AlignLeft);
  v->addStretch(1);
  controls->addTab(tirra::shell::scrollablePage(page), QStringLiteral("Song feedback"));
  // Has to come after addTab: findChild searches the window's own descendants, and until the page
  // is among them it would return null, which showFeedbackPlan does not check for.
  for (int c = 0; c < 10; ++c) {
    showFeedbackPlan(c);
    showFeedbackToday(c);
  }
}

// Shows the draft, not the plan in force: the gate reads feedbackPlans, so a target chosen but not
// yet saved appears here without changing what the channel answers. A value outside its box's
// range is shown at the nearest limit, so a threshold of 0.02 appears as 0.05.
void TForm1::showFeedbackPlan(int c) {
  const FeedbackPlan& p = feedbackDrafts[size_t(c)];
  findChild<QCheckBox*>(rowName("feedbackOn", c))->setChecked(p.on);
  findChild<QLabel*>(rowName("feedbackTargetText", c))->setText(targetText(p));
  findChild<QDoubleSpinBox*>(rowName("feedbackThreshold", c))->setValue(p.threshold);
  findChild<QDoubleSpinBox*>(rowName("feedbackRefractory", c))->setValue(p.refractoryMs);
  findChild<QDoubleSpinBox*>(rowName("feedbackCatch", c))->setValue(p.catchPercent);
  findChild<QDoubleSpinBox*>(rowName("feedbackSteady", c))->setValue(p.steadyDelayMs);
  findChild<QComboBox*>(rowName("feedbackAnswer", c))->setCurrentIndex(p.answer == AnswerKind::Noise ? 0 : 1);
  findChild<QDoubleSpinBox*>(rowName("feedbackNoiseMs", c))->setValue(p.noiseMs);
  findChild<QDoubleSpinBox*>(rowName("feedbackNoiseLevel", c))->setValue(p.noiseLevelDb);
  findChild<QLineEdit*>(rowName("feedbackSound", c))->setText(QString::fromStdString(p.soundFile));
  findChild<QTimeEdit*>(rowName("feedbackFrom", c))->setTime(timeOf(p.fromMinute));
  findChild<QTimeEdit*>(rowName("feedbackTo", c))->setTime(timeOf(p.toMinute));
  findChild<QCheckBox*>(rowName("feedbackSessions", c))->setChecked(p.onlyInSessions);
}

// Reads the row back into a new plan and leaves the draft as it was. Starting from a copy of the
// draft keeps the examples, which no control holds; starting from an empty plan would lose the
// target. As in showFeedbackPlan, the page must have been built first.
FeedbackPlan TForm1::feedbackPlanShown(int c) const {
  FeedbackPlan p = feedbackDrafts[size_t(c)];  // the target: chosen in the editor
  p.on = findChild<QCheckBox*>(rowName("feedbackOn", c))->isChecked();
  p.threshold = findChild<QDoubleSpinBox*>(rowName("feedbackThreshold", c))->value();
  p.refractoryMs = findChild<QDoubleSpinBox*>(rowName("feedbackRefractory", c))->value();
  p.catchPercent = findChild<QDoubleSpinBox*>(rowName("feedbackCatch", c))->value();
  p.steadyDelayMs = findChild<QDoubleSpinBox*>(rowName("feedbackSteady", c))->value();
  p.answer = findChild<QComboBox*>(rowName("feedbackAnswer", c))->currentIndex() == 0 ? AnswerKind::Noise : AnswerKind::Sound;
  p.noiseMs = findChild<QDoubleSpinBox*>(rowName("feedbackNoiseMs", c))->value();
  p.noiseLevelDb = findChild<QDoubleSpinBox*>(rowName("feedbackNoiseLevel", c))->value();
  // Spaces around the path are dropped, so a field holding only spaces counts as empty.
  p.soundFile = findChild<QLineEdit*>(rowName("feedbackSound", c))->text().trimmed().toStdString();
  p.fromMinute = minuteOf(findChild<QTimeEdit*>(rowName("feedbackFrom", c))->time());
  p.toMinute = minuteOf(findChild<QTimeEdit*>(rowName("feedbackTo", c))->time());
  p.onlyInSessions = findChild<QCheckBox*>(rowName("feedbackSessions", c))->isChecked();
  return p;
}

// Called by the gate and for each match as well as by the page itself, so it does nothing when
// there is no label to write to.
void TForm1::showFeedbackToday(int c) {
  auto* label = findChild<QLabel*>(rowName("feedbackToday", c));
  if (!label) return;
  // A problem hides the counts but does not clear them: once its text is empty again, the next
  // call shows the day's figures.
  if (!feedbackProblems[size_t(c)].isEmpty()) {
    label->setText(QStringLiteral("not answering: ") + feedbackProblems[size_t(c)]);
    return;
  }
  const FeedbackToday& t = feedbackToday[size_t(c)];
  QString text = QStringLiteral("%1 matches, %2 answered, %3 catches").arg(t.matches).arg(t.answered).arg(t.catches);
  if (!t.delaysMs.empty()) {
    // Works on a copy because nth_element reorders what it is given. It puts only the middle value
    // in its place, which is enough for a median. With an even count the upper of the two middle
    // values is taken: 4, 6, 9 and 12 give index 2, so 9.0 ms.
    std::vector<double> d = t.delaysMs;
    std::nth_element(d.begin(), d.begin() + std::ptrdiff_t(d.size() / 2), d.end());
    text += QStringLiteral("; delay median %1 ms").arg(d[d.size() / 2], 0, 'f', 1);
  }
  // The two lists are filled under different conditions, so this median can appear without the one
  // above. With both, the label reads like "12 matches, 10 answered, 2 catches; delay median 9.0
  // ms, heard 14.2 ms".
  if (!t.arrivalsMs.empty()) {
    std::vector<double> d = t.arrivalsMs;
    std::nth_element(d.begin(), d.begin() + std::ptrdiff_t(d.size() / 2), d.end());
    text += QStringLiteral(", heard %1 ms").arg(d[d.size() / 2], 0, 'f', 1);
  }
  label->setText(text);
}
