// File filters kept in the station's form ("Description|patterns") reach the desktop's
// file dialog in its own form, so that a folder of sound files shows its files.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/prompts.h"

namespace {

TEST(FileDialogFilter, StoredFiltersTakeTheDialogsForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"Sound files (*.wav)|*.WAV", "Sound files (*.wav *.WAV)"},
      {"Sound files|*.wav;*.aif", "Sound files (*.wav *.aif)"},
      {"Text (*.txt)|*.txt|All files|*.*", "Text (*.txt);;All files (*.*)"},
      {"Anything|", "Anything (*)"},
      {"CSV files (*.csv)", "CSV files (*.csv)"},  // already the dialog's form
      {"WAV files (*.wav *.WAV)", "WAV files (*.wav *.WAV)"},
  };
  for (const auto& [stored, shown] : cases) EXPECT_EQ(tirra::fileDialogFilter(stored), shown) << stored;
}

// The list's "Folder..." filter in a real dialog: the sound files of a folder are offered,
// in any case of their ending, and other files are not.
TEST(FileDialogFilter, TheSoundFilterOffersWavFilesInAnyCase) {
  QTemporaryDir dir;
  for (const char* name : {"a.wav", "B.WAV", "c.Wav", "notes.txt"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QFileDialog dlg(nullptr, QString(), dir.path());
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setNameFilter(tirra::fileDialogFilter("Sound files (*.wav)|*.WAV"));
  auto* model = dlg.findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  const QModelIndex folder = model->index(dir.path());
  QElapsedTimer waited;
  waited.start();
  while (model->rowCount(folder) < 3 && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  auto offered = [&](const char* name) {
    for (int r = 0; r < model->rowCount(folder); ++r) {
      const QModelIndex i = model->index(r, 0, folder);
      if (model->fileName(i) == name) return bool(model->flags(i) & Qt::ItemIsEnabled);
    }
    return false;
  };
  EXPECT_TRUE(offered("a.wav"));
  EXPECT_TRUE(offered("B.WAV"));
  EXPECT_TRUE(offered("c.Wav"));
  EXPECT_FALSE(offered("notes.txt"));
}

}  // namespace
