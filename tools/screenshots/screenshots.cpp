// Pictures of the station's window for the documentation: the main window as it stands
// after start-up, then every page and sub-page. Usage: tirra-screenshots OUTPUT_FOLDER
// (drive c must hold a tirra/db.properties naming a database).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/paths.h"
#include "platform/prompts.h"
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
  form.grab().save(out + "/main.png");
  shootPages(form, out, "");
  // The same pages in use: the card's key wiring open, songs chosen, sessions set and
  // switched on, channels training.
  form.NIcard_exists->setChecked(true);
  tirra::guard([&] { putInUse(form); });
  for (const QString& m : quiet.messages()) fprintf(stderr, "message: %s\n", qPrintable(m));
  settle();
  shootPages(form, out, "-in-use");
  tirra::setPrompts(nullptr);
  return 0;
}
