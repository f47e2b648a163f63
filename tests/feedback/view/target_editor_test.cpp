// The target editor driven as a person drives it: a recording chosen from the list, a
// syllable dragged over on its sonogram, examples added, renditions marked, the
// recordings scored and the target used. The recordings are written here: a motif of
// three syllables (an upward sweep, a harmonic stack, a downward sweep) sung a few times
// over faint hiss, so where each syllable lies is known to the sample.
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <random>

#include "feedback/view/target_editor.h"
#include "recording/component/wav_files.h"
#include "support/wait.h"

namespace tirra::feedback {
namespace {

constexpr double kRate = 44100;

struct Tone {
  double ms;
  double f0Start, f0End;  // Hz, a linear sweep
  double second;          // the second harmonic's amplitude
};

// The motif: the target (an upward sweep of 30 ms), a stack, a downward sweep.
const Tone kMotif[] = {{30, 2500, 6000, 0}, {60, 3000, 3000, 0.6}, {25, 7000, 3000, 0}};
constexpr double kGapMs = 60;     // after each syllable
constexpr double kPauseMs = 250;  // between motifs

struct Song {
  QString file;
  std::vector<double> targetStartMs;  // each rendition of the target
  double targetEnd(std::size_t i) const { return targetStartMs[i] + kMotif[0].ms; }
};

std::size_t samplesOf(double ms) { return std::size_t(std::llround(ms * kRate / 1000)); }

// leadMs of hiss, then `motifs` motifs; written through the station's WAV writer.
Song writeSong(const QString& file, double leadMs, int motifs, unsigned seed) {
  Song song{file, {}};
  std::vector<float> x(samplesOf(leadMs));
  for (int m = 0; m < motifs; ++m) {
    for (const Tone& t : kMotif) {
      if (&t == &kMotif[0]) song.targetStartMs.push_back(1000.0 * double(x.size()) / kRate);
      const std::size_t n = samplesOf(t.ms);
      double phase = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double u = double(i) / double(n);
        const double f = t.f0Start + (t.f0End - t.f0Start) * u;
        phase += 2 * M_PI * f / kRate;
        const double envelope = std::sin(M_PI * u);  // rises and falls within the syllable
        x.push_back(float(0.25 * envelope * (std::sin(phase) + t.second * std::sin(2 * phase))));
      }
      x.resize(x.size() + samplesOf(&t == &kMotif[2] ? kPauseMs : kGapMs));
    }
  }
  std::mt19937 random(seed);
  std::normal_distribution<float> hiss(0, 0.0005f);
  std::vector<std::int16_t> pcm(x.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    pcm[i] = std::int16_t(std::lround(std::clamp(x[i] + hiss(random), -1.0f, 1.0f) * 32767));
  tirra::rec::WavWriter w;
  EXPECT_TRUE(w.open(file)) << w.error().toStdString();
  EXPECT_TRUE(w.write(pcm.data(), pcm.size())) << w.error().toStdString();
  EXPECT_TRUE(w.close()) << w.error().toStdString();
  return song;
}

// The file's samples as libsndfile reads them, apart from the editor's own reading.
std::vector<float> fileSamples(const QString& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> x(std::size_t(info.frames));
  sf_readf_float(f, x.data(), info.frames);
  sf_close(f);
  return x;
}

class TargetEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Newest first, as the station lists them: song 2 was kept after song 1.
    song2 = writeSong(dir.filePath("bird_A_2024-05-02_07-00-10-000.wav"), 330, 2, 2);
    song1 = writeSong(dir.filePath("bird_A_2024-05-02_07-00-00-000.wav"), 200, 3, 1);
    broken = dir.filePath("bird_A_2024-05-02_06-59-00-000.wav");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF this is not a recording");
  }

  void open(std::vector<TargetExample> examples = {}, double threshold = 0.6) {
    editor = std::make_unique<TargetEditor>(3, QStringList{song2.file, song1.file, broken}, std::move(examples),
                                            DetectorSettings{}, threshold);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    plot = editor->findChild<TargetSonogramPlot*>("targetSonogram");
    ASSERT_NE(plot, nullptr);
  }

  template <class W>
  W* find(const char* name) {
    W* w = editor->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  QString label(const char* name) { return find<QLabel>(name)->text(); }

  // Clicks the recording in the list and waits for its sonogram (or its error).
  void choose(const QString& file) {
    auto* list = find<QListWidget>("targetRecordings");
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->toolTip() == file) {
        const QRect r = list->visualItemRect(list->item(i));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
      }
    ASSERT_TRUE(tirra::test::waitFor([&] { return !editor->busy(); }));
    if (file != broken) {
      ASSERT_NE(plot->recording().samples, nullptr) << label("targetMessage").toStdString();
      ASSERT_EQ(plot->recording().file, file);
    }
  }

  // The plot shows 1 ms per pixel (the editor's first zoom); the scroll bar moves the view
  // in ms. Scrolls so that fromMs lies 100 ms into the view, then drags.
  void drag(double fromMs, double toMs) {
    EXPECT_DOUBLE_EQ(plot->msPerPixel(), 1.0);
    auto* scroll = find<QScrollBar>("targetScroll");
    scroll->setValue(int(std::max(0.0, std::min(fromMs, toMs) - 100)));
    const double viewStart = scroll->value();
    const int y = plot->plotRect().center().y();
    auto xOf = [&](double ms) { return plot->plotRect().left() + int(std::lround(ms - viewStart)); };
    QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(xOf(fromMs), y));
    QTest::mouseMove(plot, QPoint(xOf((fromMs + toMs) / 2), y));
    QTest::mouseMove(plot, QPoint(xOf(toMs), y));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(xOf(toMs), y));
  }

  void click(const char* button) {
    auto* b = find<QPushButton>(button);
    ASSERT_TRUE(b->isEnabled()) << button << " is disabled; message: " << label("targetMessage").toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // "From 200.0 ms, 30.0 ms long" as numbers.
  std::pair<double, double> shownSelection() {
    const auto m = QRegularExpression(R"(^From ([\d.]+) ms, ([\d.]+) ms long$)").match(label("targetSelection"));
    EXPECT_TRUE(m.hasMatch()) << label("targetSelection").toStdString();
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
  }

  QTemporaryDir dir;
  Song song1, song2;
  QString broken;
  std::unique_ptr<TargetEditor> editor;
  TargetSonogramPlot* plot = nullptr;
};

TEST_F(TargetEditorTest, TheSyllableIsDrawnWhereTheDragFindsIt) {
  open();
  choose(song1.file);
  // Columns of the plot in the middle of the first target and in the hiss around it
  // (1 ms per pixel from 0 ms): the syllable's loudest bin is drawn much darker.
  const QImage shot = plot->grab().toImage();
  const QRect r = plot->plotRect();
  auto darkness = [&](double ms) {
    const int x = r.left() + int(std::lround(ms));
    int most = 0;
    for (int y = r.top() + 2; y < r.bottom() - 2; ++y) most = std::max(most, 255 - qGray(shot.pixel(x, y)));
    return double(most);
  };
  const double start = song1.targetStartMs[0];
  const double inSyllable = darkness(start + 15), inGap = darkness(start + 60), before = darkness(start - 40);
  EXPECT_GT(inSyllable, 2 * inGap) << inSyllable << " " << inGap;
  EXPECT_GT(inSyllable, 2 * before) << inSyllable << " " << before;
  // Its onset, as drawn, lies where the selection's ms say it is, to a pixel: a frame is
  // drawn at its centre, not at its first sample (which would draw it 2.9 ms early).
  double onset = -1;
  for (double ms = start - 30; ms < start + 15; ms += 1)
    if (darkness(ms) > (inSyllable + before) / 2) {
      onset = ms;
      break;
    }
  EXPECT_NEAR(onset, start, 1.5) << inSyllable << " " << inGap << " " << before;
}

TEST_F(TargetEditorTest, DragsAreShownInMsAndOnlyFiveToFiftyMsAccepted) {
  open();
  choose(song1.file);
  const double s = song1.targetStartMs[0];
  struct Case {
    const char* name;
    double from, to;
    const char* refusal;  // empty: accepted
  } cases[] = {
      {"the target, left to right", s, s + 30, ""},
      {"the target, right to left", s + 30, s, ""},
      {"the longest", s, s + 50, ""},
      {"too long", s, s + 70, "A target is 5 to 50 ms long; this is 70.0 ms"},
      {"too short", s + 10, s + 13, "A target is 5 to 50 ms long; this is 3.0 ms"},
      {"a later rendition, scrolled to", song1.targetStartMs[2], song1.targetStartMs[2] + 30, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drag(c.from, c.to);
    if (*c.refusal) {
      EXPECT_EQ(label("targetSelection"), c.refusal);
      EXPECT_FALSE(find<QPushButton>("targetAdd")->isEnabled());
      EXPECT_TRUE(find<QPushButton>("targetMark")->isEnabled());  // its end may still mark a rendition
      continue;
    }
    const auto [startMs, lengthMs] = shownSelection();
    EXPECT_NEAR(startMs, std::min(c.from, c.to), 1.0);
    EXPECT_NEAR(lengthMs, std::abs(c.to - c.from), 1.0);
    EXPECT_TRUE(find<QPushButton>("targetAdd")->isEnabled());
  }
}

TEST_F(TargetEditorTest, ExamplesAndMarksGiveATemplateEvidenceAndTheChosenTarget) {
  open();
  QSignalSpy chosen(editor.get(), &TargetEditor::targetChosen);
  auto* picture = find<QLabel>("targetPicture");
  EXPECT_TRUE(picture->pixmap().isNull());
  EXPECT_FALSE(find<QPushButton>("targetUse")->isEnabled());
  EXPECT_FALSE(find<QPushButton>("targetScore")->isEnabled());

  // The first rendition of song 1 becomes the first example.
  choose(song1.file);
  drag(song1.targetStartMs[0], song1.targetEnd(0));
  click("targetAdd");
  ASSERT_EQ(find<QListWidget>("targetExamples")->count(), 1);
  ASSERT_TRUE(editor->syllableTemplate().has_value()) << label("targetMessage").toStdString();
  EXPECT_FALSE(picture->pixmap().isNull());
  EXPECT_NEAR(editor->syllableTemplate()->durationMs(), 30, 1);
  EXPECT_TRUE(label("targetTemplateInfo").startsWith("30.")) << label("targetTemplateInfo").toStdString();

  // A slice too long is refused; the example list keeps its one example.
  drag(song1.targetStartMs[1] - 20, song1.targetStartMs[1] + 50);
  EXPECT_EQ(label("targetSelection"), "A target is 5 to 50 ms long; this is 70.0 ms");
  EXPECT_FALSE(find<QPushButton>("targetAdd")->isEnabled());

  // The other renditions of song 1 are marked; song 2's first is another example, its
  // second a mark.
  drag(song1.targetStartMs[1], song1.targetEnd(1));
  click("targetMark");
  drag(song1.targetStartMs[2], song1.targetEnd(2));
  click("targetMark");
  choose(song2.file);
  drag(song2.targetStartMs[0], song2.targetEnd(0));
  click("targetAdd");
  drag(song2.targetStartMs[1], song2.targetEnd(1));
  click("targetMark");
  EXPECT_EQ(find<QListWidget>("targetExamples")->count(), 2);
  EXPECT_EQ(find<QListWidget>("targetMarks")->count(), 3);
  EXPECT_TRUE(label("targetTemplateInfo").contains("2 examples")) << label("targetTemplateInfo").toStdString();

  // Scoring: every rendition in both recordings is marked, so the hits stand above
  // everything else and the suggestion misses none.
  auto* threshold = find<QDoubleSpinBox>("targetThreshold");
  threshold->setValue(0.2);
  click("targetScore");
  EXPECT_TRUE(editor->busy());  // scored off the window's thread: the click returned first
  EXPECT_FALSE(find<QPushButton>("targetScore")->isEnabled());
  ASSERT_TRUE(tirra::test::waitFor([&] { return !editor->busy(); }));
  ASSERT_TRUE(editor->evidence().has_value()) << label("targetMessage").toStdString();
  const QString text = label("targetEvidenceText");
  const auto m = QRegularExpression(
                     R"(^5 marks: hits ([\d.]+)-([\d.]+); elsewhere at most ([\d.]+); suggested threshold ([\d.]+) \(0 misses, 0 false matches\)$)")
                     .match(text);
  ASSERT_TRUE(m.hasMatch()) << text.toStdString();
  const double lowestHit = m.captured(1).toDouble(), bestElsewhere = m.captured(3).toDouble();
  const double suggested = m.captured(4).toDouble();
  EXPECT_GT(lowestHit, bestElsewhere);
  EXPECT_GT(suggested, bestElsewhere);
  EXPECT_LE(suggested, lowestHit);
  EXPECT_NEAR(threshold->value(), suggested, 0.005);
  EXPECT_TRUE(label("targetMessage").isEmpty()) << label("targetMessage").toStdString();

  // The same evidence, scored here from the files with the renditions' true ends and the
  // template of the examples the editor made: the editor's marks are in the right places.
  std::vector<ExampleSlice> slices;
  for (const TargetExample& e : editor->examples()) slices.push_back({e.samples});
  const SyllableTemplate t = buildTemplate(slices, kRate, DetectorSettings{});
  std::vector<MarkedRecording> truth;
  for (const Song* s : {&song1, &song2}) {
    MarkedRecording r{fileSamples(s->file), {}};
    for (std::size_t i = 0; i < s->targetStartMs.size(); ++i) r.marks.push_back(samplesOf(s->targetEnd(i)));
    truth.push_back(std::move(r));
  }
  const ThresholdEvidence expected = scoreRecordings(t, truth, DetectorSettings{});
  ASSERT_EQ(editor->evidence()->hits.size(), expected.hits.size());
  for (std::size_t i = 0; i < expected.hits.size(); ++i)
    EXPECT_NEAR(editor->evidence()->hits[i], expected.hits[i], 0.02) << "hit " << i;
  EXPECT_NEAR(editor->evidence()->suggestedThreshold, expected.suggestedThreshold, 0.02);

  // The user moves the threshold a little; Use hands over the examples and that value.
  threshold->setValue(suggested + 0.03);
  click("targetUse");
  ASSERT_EQ(chosen.count(), 1);
  const auto examples = chosen[0][0].value<std::vector<TargetExample>>();
  EXPECT_DOUBLE_EQ(chosen[0][1].toDouble(), threshold->value());
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  ASSERT_EQ(examples.size(), 2u);
  const Song* from[] = {&song1, &song2};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TargetExample& e = examples[i];
    EXPECT_EQ(e.file, from[i]->file.toStdString());
    EXPECT_NEAR(e.startMs, from[i]->targetStartMs[0], 1.0);
    EXPECT_NEAR(e.endMs, from[i]->targetEnd(0), 1.0);
    // The samples are the file's, from the example's first sample on.
    const std::vector<float> file = fileSamples(from[i]->file);
    const std::size_t first = samplesOf(e.startMs);
    ASSERT_EQ(e.samples.size(), samplesOf(e.endMs) - first);
    for (std::size_t k : {std::size_t(0), e.samples.size() / 3, e.samples.size() / 2, e.samples.size() - 1})
      EXPECT_FLOAT_EQ(e.samples[k], file[first + k]) << "sample " << k;
  }
}

TEST_F(TargetEditorTest, TheTargetItWasGivenIsShownAndKeptOnUse) {
  // An example made earlier, from song 1's second rendition; a threshold beyond the box.
  const std::vector<float> x = fileSamples(song1.file);
  TargetExample e;
  e.file = song1.file.toStdString();
  e.startMs = song1.targetStartMs[1];
  e.endMs = song1.targetEnd(1);
  e.samples.assign(x.begin() + std::ptrdiff_t(samplesOf(e.startMs)), x.begin() + std::ptrdiff_t(samplesOf(e.endMs)));
  open({e}, 1.5);
  EXPECT_EQ(find<QListWidget>("targetExamples")->count(), 1);
  EXPECT_TRUE(editor->syllableTemplate().has_value());
  EXPECT_FALSE(find<QLabel>("targetPicture")->pixmap().isNull());
  EXPECT_DOUBLE_EQ(find<QDoubleSpinBox>("targetThreshold")->value(), 0.99);
  QSignalSpy chosen(editor.get(), &TargetEditor::targetChosen);
  click("targetUse");
  ASSERT_EQ(chosen.count(), 1);
  const auto examples = chosen[0][0].value<std::vector<TargetExample>>();
  ASSERT_EQ(examples.size(), 1u);
  EXPECT_EQ(examples[0].samples, e.samples);
  EXPECT_DOUBLE_EQ(chosen[0][1].toDouble(), 0.99);
}

TEST_F(TargetEditorTest, ProblemsAreShownInTheDialog) {
  // A silent example cannot make a template: the reason is shown, Use and Score are off.
  TargetExample silent;
  silent.file = song1.file.toStdString();
  silent.startMs = 10;
  silent.endMs = 40;
  silent.samples.assign(samplesOf(30), 0.0f);
  open({silent});
  EXPECT_TRUE(label("targetMessage").contains("silent")) << label("targetMessage").toStdString();
  EXPECT_FALSE(editor->syllableTemplate().has_value());
  EXPECT_FALSE(find<QPushButton>("targetUse")->isEnabled());
  EXPECT_FALSE(find<QPushButton>("targetScore")->isEnabled());
  // Removing it clears the reason.
  auto* examples = find<QListWidget>("targetExamples");
  examples->setCurrentRow(0);
  click("targetRemove");
  EXPECT_EQ(examples->count(), 0);
  EXPECT_TRUE(label("targetMessage").isEmpty()) << label("targetMessage").toStdString();

  // A recording chosen and, before it is read, an unreadable one: the unreadable one is
  // what the dialog ends up showing, with its reason, and nothing can be selected.
  auto* list = find<QListWidget>("targetRecordings");
  list->setCurrentRow(1);
  EXPECT_TRUE(editor->busy());  // read off the window's thread
  choose(broken);
  ASSERT_TRUE(tirra::test::waitFor([&] { return !editor->busy(); }));
  QTest::qWait(50);  // a late answer for song 1 would land now
  EXPECT_EQ(plot->recording().samples, nullptr);
  EXPECT_TRUE(label("targetMessage").contains(broken)) << label("targetMessage").toStdString();
  drag(100, 130);
  EXPECT_FALSE(find<QPushButton>("targetAdd")->isEnabled());
  EXPECT_FALSE(find<QPushButton>("targetMark")->isEnabled());
}

TEST_F(TargetEditorTest, CancelClosesWithoutATarget) {
  open();
  choose(song1.file);
  drag(song1.targetStartMs[0], song1.targetEnd(0));
  click("targetAdd");
  QSignalSpy chosen(editor.get(), &TargetEditor::targetChosen);
  click("targetCancel");
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(editor->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace tirra::feedback
