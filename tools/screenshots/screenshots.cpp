// Pictures of the station's window for the documentation: the main window as it stands
// after start-up, then every page and sub-page, then the activity window and a sonogram.
// Usage: tirra-screenshots OUTPUT_FOLDER [--views-only] (drive c must hold a
// tirra/db.properties naming a database; --views-only takes the last two alone).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QPushButton>
#include <QMouseEvent>
#include <QThread>
#include <cmath>

#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "records/activity_window.h"
#include "feedback/view/target_editor.h"
#include "recording/sonogram/sonogram_view.h"
#include "recording/component/wav_files.h"
#include "shell/tform1.h"
#include "widgets/filelistbox.h"
#include "widgets/radiogroup.h"
#include "widgets/spinbutton.h"

namespace {

QString fileNameFor(const QString& text) {
  QString n = text.toLower();
  n.replace("&&", "and");
  n.replace(QRegularExpression("[^a-z0-9]+"), "-");
  return n;
}

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Every page, and every sub-page of a page that has them.
void shootPages(TForm1& form, const QString& out, const QString& suffix) {
  QTabWidget* pages = form.controls;
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    settle();
    const QString page = fileNameFor(pages->tabText(i));
    auto* sub = pages->widget(i)->findChild<QTabWidget*>();
    if (!sub) {
      form.grab().save(out + "/page-" + page + suffix + ".png");
      continue;
    }
    for (int j = 0; j < sub->count(); ++j) {
      sub->setCurrentIndex(j);
      settle();
      form.grab().save(out + "/page-" + page + "-" + fileNameFor(sub->tabText(j)) + suffix + ".png");
    }
    sub->setCurrentIndex(0);
  }
  pages->setCurrentIndex(0);
}

// A folder of short tutor songs (falling tones of a second) under drive c.
QString tutorFolder(const QString& stored, const QStringList& names, double pitch) {
  tirra::makeFolders(stored);
  const QString local = tirra::localPath(stored);
  for (int i = 0; i < names.size(); ++i) {
    std::vector<std::int16_t> samples(tirra::rec::kSampleRate);
    double phase = 0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
      const double t = double(n) / tirra::rec::kSampleRate;
      phase += 2 * M_PI * (pitch + 400 * i) * (1.0 - 0.3 * t) / tirra::rec::kSampleRate;
      samples[n] = static_cast<std::int16_t>(6000 * std::sin(phase) * std::sin(M_PI * t));
    }
    tirra::rec::WavWriter w;
    if (w.open(local + "/" + names[i])) w.write(samples.data(), samples.size());
    w.close();
  }
  return stored;
}

// A sound list on a folder with one of its songs selected, as choosing them leaves it.
void chooseSounds(TForm1& f, int l, const QString& stored, int selected) {
  f.soundListBoxes[l]->setFolder(stored);
  f.folderEdits[l]->setText(stored + "\\");
  f.soundListBoxes[l]->setItemIndex(selected);
}

void clicks(SpinButton* b, int times) {
  for (int i = 0; i < std::abs(times); ++i) times > 0 ? b->clickUp() : b->clickDown();
}

// Session s switched on and its window moved from 0:00 to start..end with its buttons.
void scheduleSession(TForm1& f, int s, int startHour, int startMinute, int endHour, int endMinute) {
  if (!f.sessionBoxes[s]->isChecked()) f.sessionBoxes[s]->click();
  clicks(f.sessionHourButtons[2 * s], startHour);
  clicks(f.sessionMinuteButtons[2 * s], startMinute);
  clicks(f.sessionHourButtons[2 * s + 1], endHour);
  clicks(f.sessionMinuteButtons[2 * s + 1], endMinute);
}

void chooseTrigger(TForm1& f, int s, int item) {
  f.playbackControlCombos[s]->setCurrentIndex(item);
  emit f.playbackControlCombos[s]->activated(item);
}

// The station in use on a Monday morning: tutor songs chosen for the first channels,
// sessions set and switched on, three channels training.
void putInUse(TForm1& f) {
  const QStringList songs{"tutor_song1.wav", "tutor_song2.wav", "tutor_song3.wav", "tutor_song4.wav"};
  const QString a = tutorFolder("c:\\tirra\\songs\\tutor_a", songs, 2500);
  const QString b = tutorFolder("c:\\tirra\\songs\\tutor_b", songs.mid(0, 2), 3200);
  for (int c = 0; c < 4; ++c) {
    chooseSounds(f, 2 * c, a, c % songs.size());
    chooseSounds(f, 2 * c + 1, b, 0);
  }
  // Channel 1: passive mornings, pecks on key 1 in the afternoon.
  scheduleSession(f, 0, 9, 0, 12, 0);
  f.enableQuotaBoxes[0]->click();
  clicks(f.quotaUpDowns[0], 10);
  clicks(f.passiveOddsUpDowns[0], -5);
  scheduleSession(f, 1, 13, 30, 17, 0);
  chooseTrigger(f, 1, 1);
  clicks(f.gapUpDowns[1], 5);
  // Channel 2: either key all day, random onset; channel 3: key 2 until noon.
  scheduleSession(f, 2, 8, 0, 20, 0);
  chooseTrigger(f, 2, 3);
  f.onsetTimingGroups[2]->clickItem(1);
  scheduleSession(f, 4, 7, 30, 12, 0);
  chooseTrigger(f, 4, 2);
  f.sessionLockButtons[2]->click();
  for (int c : {0, 1, 2}) f.trainButtons[c]->click();
}

// A week of key pecks and playbacks: the first birds work in the light, one hardly at
// all, one only in the mornings; a bird since taken off its channel still has rows.
void seedKeyPecks(TForm1& f) {
  tirra::db::Command cmd(f.MyConnection1);
  const QDate today = tirra::today();
  std::uint32_t r = 12345;
  auto chance = [&r] {
    r = r * 1664525u + 1013904223u;
    return (r >> 8) % 1000 / 1000.0;
  };
  QStringList values;
  QVariantList bind;
  auto row = [&](const QString& bird, int key, const QString& song, const QDate& d, int h, int m) {
    values << "(?,?,?,?,?)";
    bind << bird << key << song << d << QTime(h, m, int(chance() * 60));
  };
  for (int day = -6; day <= 0; ++day) {
    const QDate d = today.addDays(day);
    for (int h = 0; h < 24; ++h) {
      const bool light = h >= 7 && h < 21;
      for (int c = 0; c < 5; ++c) {
        const double rate = !light ? 0.15 : c == 3 ? 0.3 : c == 2 && h >= 12 ? 0.5 : 6.0 - c;
        const int pecks = int(rate * (0.5 + chance()));
        for (int k = 0; k < pecks; ++k) {
          row(f.birdNames[c], 1 + k % 2, "keypeck event", d, h, int(chance() * 60));
          if (chance() < 0.6) row(f.birdNames[c], 1 + k % 2, "tutor_song1.wav", d, h, int(chance() * 60));
        }
      }
      if (day < -3 && light && chance() < 0.7) row("retired", 1, "keypeck event", d, h, 30);
    }
  }
  cmd.execute("INSERT INTO key_pecks VALUES " + values.join(","), bind);
}

// Two seconds of a song-like sound: a few syllables of falling and rising whistles with
// their harmonics, and quiet gaps.
void keptSong(const QString& localFolder) {
  QDir().mkpath(localFolder);
  std::vector<std::int16_t> s(2 * tirra::rec::kSampleRate);
  double phase = 0;
  for (std::size_t n = 0; n < s.size(); ++n) {
    const double t = double(n) / tirra::rec::kSampleRate;
    const double syl = std::fmod(t, 0.4) / 0.4;  // position inside a 0.4 s syllable
    const int which = int(t / 0.4) % 3;
    const double f = which == 0 ? 6000 - 3000 * syl : which == 1 ? 2500 + 2500 * syl * syl : 3500 + 800 * std::sin(12 * syl);
    phase += 2 * M_PI * f / tirra::rec::kSampleRate;
    const double env = syl < 0.75 ? std::sin(M_PI * syl / 0.75) : 0.0;
    s[n] = std::int16_t(9000 * env * (std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase)));
  }
  tirra::rec::WavWriter w;
  if (w.open(localFolder + "/bird1_a_2026-03-02_10-14-58-120.wav")) w.write(s.data(), s.size());
  w.close();
}

void shootTargetEditor(TForm1& form, const QString& out);

// The activity window over a seeded week, and channel 1's panel and larger window
// showing a kept song's sonogram, then the target editor.
void shootViews(TForm1& form, const QString& out) {
  tirra::guard([&] { seedKeyPecks(form); });
  for (int i = 0; i < form.controls->count(); ++i)
    if (form.controls->tabText(i).contains("Log")) form.controls->setCurrentIndex(i);
  tirra::guard([&] { form.findChild<QPushButton*>("activity")->click(); });
  settle();
  if (auto* w = form.findChild<ActivityWindow*>("activityWindow")) {
    w->resize(1100, 520);
    settle();
    w->grab().save(out + "/activity-at-a-glance.png");
    w->close();
  }
  form.controls->setCurrentIndex(0);
  form.saveEdits[0]->setText("c:\\tirra\\in1");
  keptSong(tirra::localPath("c:\\tirra\\in1"));
  tirra::guard([&] { form.findChild<QToolButton*>("sonoToggle1")->click(); });
  auto* view = form.findChild<tirra::sono::SonogramView*>("sonogram1");
  for (int i = 0; i < 500 && !view->picture().sonogram; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  settle();
  form.findChild<QWidget*>("rec_panel1")->grab().save(out + "/sonogram-panel.png");
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  if (view->largeWindow()) {
    settle();
    view->largeWindow()->grab().save(out + "/sonogram-large.png");
  }
  shootTargetEditor(form, out);
}

// A song of four motifs (a harmonic stack, the target's rising sweep, a falling sweep)
// over faint hiss, kept by channel 2; its sonogram in the target editor with the target
// dragged over in two renditions (one an example, one a mark) and the scores.
void shootTargetEditor(TForm1& form, const QString& out) {
  const QString folder = tirra::localPath("c:\\tirra\\in2");
  QDir().mkpath(folder);
  constexpr double kRate = tirra::rec::kSampleRate;
  std::vector<std::int16_t> s(std::size_t(1.6 * kRate));
  std::uint32_t noise = 12345;
  auto part = [&](double startMs, double ms, double fromHz, double toHz, double level) {
    double phase = 0;
    const auto first = std::size_t(startMs * kRate / 1000), n = std::size_t(ms * kRate / 1000);
    for (std::size_t i = 0; i < n; ++i) {
      const double f = fromHz + (toHz - fromHz) * double(i) / double(n);
      phase += 2 * M_PI * f / kRate;
      s[first + i] += std::int16_t(level * std::sin(M_PI * double(i) / double(n)) * std::sin(phase));
    }
  };
  // Each rendition a little higher or lower, longer or shorter, as a bird sings them.
  const double pitch[] = {1.0, 1.02, 0.98, 1.03}, length[] = {30, 31, 29, 30};
  for (int m = 0; m < 4; ++m) {
    const double at = 80 + 380.0 * m;
    part(at, 40, 1800 * pitch[m], 1800 * pitch[m], 6000);
    part(at, 40, 3600 * pitch[m], 3600 * pitch[m], 4000);
    part(at + 70, length[m], 2500 * pitch[m], 6500 * pitch[m], 12000);
    part(at + 150, 30, 6500 * pitch[m], 2500 * pitch[m], 12000);
  }
  for (auto& v : s) {
    noise = noise * 1664525u + 1013904223u;
    v = std::int16_t(v + int(noise >> 24) - 128);
  }
  tirra::rec::WavWriter w;
  if (w.open(folder + "/bird2_b_2026-03-02_10-12-40-500.wav")) w.write(s.data(), s.size());
  w.close();
  form.saveEdits[1]->setText("c:\\tirra\\in2");
  tirra::guard([&] { form.findChild<QPushButton*>("feedbackTarget2")->click(); });
  auto* editor = form.findChild<tirra::feedback::TargetEditor*>("targetEditor2");
  if (!editor) return;
  editor->resize(1000, 720);
  editor->findChild<QListWidget*>("targetRecordings")->setCurrentRow(0);
  auto* plot = editor->findChild<tirra::feedback::TargetSonogramPlot*>("targetSonogram");
  auto waitIdle = [&] {
    for (int i = 0; i < 1000 && (editor->busy() || !plot->recording().samples); ++i) {
      QApplication::processEvents();
      QThread::msleep(10);
    }
    settle();
  };
  waitIdle();
  plot->setMsPerPixel(1.0);
  auto drag = [&](double fromMs, double toMs) {
    const int y = plot->plotRect().center().y();
    for (auto [type, ms] : {std::pair{QEvent::MouseButtonPress, fromMs}, std::pair{QEvent::MouseMove, toMs},
                            std::pair{QEvent::MouseButtonRelease, toMs}}) {
      const QPointF at(plot->xAtMs(ms), y);
      QMouseEvent e(type, at, plot->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(plot, &e);
    }
  };
  for (int m = 0; m < 4; ++m) {
    const double from = 80 + 380.0 * m + 70;
    plot->setViewStartMs(std::max(0.0, from - 100));
    drag(from, from + length[m]);
    editor->findChild<QPushButton*>(m < 2 ? "targetAdd" : "targetMark")->click();
  }
  plot->setViewStartMs(0);
  editor->findChild<QPushButton*>("targetScore")->click();
  waitIdle();
  editor->grab().save(out + "/song-target.png");
  editor->close();
}

// The health watch with an alarm and a warning open: channel 2's input flat for twelve
// minutes, channel 5's key 1 held for three; the rules' own words and the window's own
// lights, list and messages, from staged facts (nothing records here).
void shootHealth(TForm1& form, const QString& out) {
  if (form.healthTimer) form.healthTimer->stop();
  using namespace tirra::health;
  const std::int64_t now = tirra::now().toSecsSinceEpoch();
  StationFacts facts;
  for (int c = 0; c < 10; ++c) facts.channels[c] = {c < 6, now - 600};
  facts.channels[1].flatSince = now - 12 * 60;
  facts.channels[4].keyPressedSince[0] = now - 190;
  Tracker tracker;
  HealthMonitor::Outcome outcome;
  outcome.changes = tracker.update(evaluate(facts, Settings{}, now), now);
  outcome.open = tracker.open();
  tirra::guard([&] { form.showHealth(outcome); });
  form.controls->setCurrentIndex(0);
  settle();
  form.grab().save(out + "/health-main.png");
  for (int i = 0; i < form.controls->count(); ++i)
    if (form.controls->tabText(i).contains("Log")) form.controls->setCurrentIndex(i);
  if (auto* toggle = form.findChild<QToolButton*>("healthSettingsToggle")) toggle->setChecked(true);
  settle();
  form.grab().save(out + "/health-conditions.png");
  form.controls->setCurrentIndex(0);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tirra Recorder");
  if (argc < 2) {
    fprintf(stderr, "usage: tirra-screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  // Message boxes are answered and written to stderr instead of waiting for a person.
  tirra::ScriptedPrompts quiet;
  tirra::setPrompts(&quiet);
  tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 15, 0)));  // pictures of one morning
  TForm1 form;
  form.Timer1->stop();
  form.show();
  tirra::guard([&] { form.Timer1Timer(); });
  settle();
  for (const QString& m : quiet.messages()) fprintf(stderr, "message: %s\n", qPrintable(m));
  quiet.clear();
  const bool viewsOnly = QCoreApplication::arguments().contains("--views-only");
  if (viewsOnly) {
    tirra::guard([&] { putInUse(form); });
    settle();
    shootViews(form, out);
    tirra::setPrompts(nullptr);
    return 0;
  }
  form.grab().save(out + "/main.png");
  shootPages(form, out, "");
  // The same pages in use: the card's key wiring open, songs chosen, sessions set and
  // switched on, channels training.
  form.NIcard_exists->setChecked(true);
  tirra::guard([&] { putInUse(form); });
  for (const QString& m : quiet.messages()) fprintf(stderr, "message: %s\n", qPrintable(m));
  settle();
  shootPages(form, out, "-in-use");
  shootViews(form, out);
  shootHealth(form, out);
  tirra::setPrompts(nullptr);
  return 0;
}
