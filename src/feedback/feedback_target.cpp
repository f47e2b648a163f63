// The target editor for a channel: its last kept recordings (newest first, listed off the
// window's thread), the target as the row holds it. The target chosen goes onto the row
// and is in effect once saved.
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include "feedback/view/target_editor.h"
#include "platform/off_thread.h"
#include "platform/paths.h"
#include "shell/tform1.h"

QStringList TForm1::keptRecordingsOf(int c, int newest) const {
  // The folder is read from its widget here, before the work leaves the window's thread, because
  // Qt widgets may only be used on that thread.
  const QString folder = tirra::localPath(saveEdits[size_t(c)]->text());
  QStringList files;
  tirra::runOffWindowThread([&] {
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral("*.wav"), QStringLiteral("*.WAV")},
                                                           QDir::Files, QDir::Time);
    for (const QFileInfo& f : found) {
      // The list is sorted newest first, so stopping here drops the oldest: of 80 files with a
      // limit of 50, the oldest 30.
      if (files.size() >= newest) break;
      files << f.absoluteFilePath();
    }
  });
  return files;
}

void TForm1::openTargetEditor(int c) {
  // The row goes into the draft first, so the editor starts from what is on screen, unsaved
  // changes included.
  feedbackDrafts[size_t(c)] = feedbackPlanShown(c);
  const tirra::feedback::FeedbackPlan& p = feedbackDrafts[size_t(c)];
  tirra::feedback::DetectorSettings settings;
  settings.refractoryMs = p.refractoryMs;
  auto* editor = new tirra::feedback::TargetEditor(c + 1, keptRecordingsOf(c, 50), p.examples, settings,
                                                   p.threshold, this);
  editor->setObjectName(QStringLiteral("targetEditor%1").arg(c + 1));
  editor->setAttribute(Qt::WA_DeleteOnClose);
  connect(editor, &tirra::feedback::TargetEditor::targetChosen, this,
          [this, c](std::vector<tirra::feedback::TargetExample> examples, double threshold) {
            // The editor does not block the window, so the row may have been edited since it
            // opened. Reading it again keeps those edits; only the examples and the threshold are
            // then replaced.
            feedbackDrafts[size_t(c)] = feedbackPlanShown(c);
            feedbackDrafts[size_t(c)].examples = std::move(examples);
            feedbackDrafts[size_t(c)].threshold = threshold;
            showFeedbackPlan(c);
            systemMessage(QStringLiteral("Channel %1: a new song target is chosen; \"Save song feedback\" puts it in "
                                         "effect").arg(c + 1));
          });
  editor->show();
}
