/*
 * Drives a started station through its own buttons, lists and edit boxes, so tests exercise the
 * signal handlers behind them. SetUp creates the station that the form helpers and local paths
 * depend on. A failed ASSERT in a helper ends only that helper; the calling test carries on.
 */
#include "training/sound_list_station.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "widgets/filelistbox.h"
#include "widgets/radiogroup.h"

namespace tirra::test {

Samples songFor(const QString& name) {
  // The remainder is 0 to 49, so names that share one get identical songs; 8, for example, gives
  // burst(4801, 9800, 30).
  const auto h = static_cast<std::size_t>(qHash(name) % 50);
  return burst(4001 + 100 * h, 9000 + int(h) * 100, 20 + int(h % 7) * 10);
}

void SoundListStation::SetUp() {
  BirdBox::instance();  // ALSA's configuration, before anything opens the sound system
  st = std::make_unique<Station>();
  st->start();
  // The "sounds" page in front, as a person opens it: every tab on the way to it chosen.
  QWidget* page = form().widget<QWidget>("playbacks_sounds");
  for (QTabWidget* tabs : form().findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page)) tabs->setCurrentIndex(i);
}

void SoundListStation::writeSongs(const QString& relative, const QStringList& names) const {
  ASSERT_TRUE(QDir().mkpath(local(relative)));
  for (const QString& name : names) ASSERT_TRUE(writeWav(local(relative + "/" + name), songFor(name)));
}

void SoundListStation::chooseFolder(int l, const QString& localFile) {
  // Queued before the click, because the dialog takes its answer while the click is handled.
  if (!localFile.isEmpty()) st->prompts().fileAnswers.push_back(localFile);
  form().inputButtons[l]->click();
}

void SoundListStation::clickFile(int l, const QString& name) {
  FileListBox* list = form().soundListBoxes[l];
  const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name.toStdString() << " is not in list " << l;
  // The click uses viewport coordinates, so a row scrolled out of sight must first be brought into
  // view.
  list->scrollToItem(found[0]);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

void SoundListStation::type(int l, const QString& text) {
  QLineEdit* box = form().folderEdits[l];
  // With everything selected, the first key replaces the old text; empty text leaves it unchanged.
  box->selectAll();
  QTest::keyClicks(box, text);
}

QStringList SoundListStation::files(int l) {
  QStringList out;
  for (int i = 0; i < form().soundListBoxes[l]->count(); ++i) out << form().soundListBoxes[l]->fileName(i);
  return out;
}

void SoundListStation::chooseMode(int item) { form().widget<RadioGroup>("mode")->clickItem(item); }

}  // namespace tirra::test
