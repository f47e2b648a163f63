// The key-peck log: the journal every `key_pecks` row of the sessions' ticks goes
// through (the ticks themselves are the key path's, operant/key_path).
#include <QLabel>

#include "operant/journal/journal_format.h"
#include "operant/journal/keypeck_journal.h"
#include "shell/tform1.h"

tirra::operant::KeyPeckJournal& TForm1::keypeckJournal() {
  using tirra::operant::KeyPeckJournal;
  if (!keypeckJournal_) {
    keypeckJournal_ = std::make_unique<KeyPeckJournal>(KeyPeckJournal::stationFile(),
                                                       tirra::operant::ServerLogin::of(MyConnection1));
    auto* waiting = widget<QLabel>(QStringLiteral("keypeckWaiting"));
    connect(keypeckJournal_.get(), &KeyPeckJournal::waitingChanged, this, [waiting](int rows) {
      waiting->setText(QStringLiteral("%1 key-peck rows wait for the database").arg(rows));
      waiting->setVisible(rows > 0);
    });
    // Rows that reached the server show in the key-peck grid while it is on screen.
    connect(keypeckJournal_.get(), &KeyPeckJournal::waitingChanged, this, [this] { followNewKeypeckRows(); });
    connect(keypeckJournal_.get(), &KeyPeckJournal::writeFailed, this,
            [this](const QString& why) { systemMessage("Key-peck rows wait: " + why); });
    // From now on the key clock's ticks append their rows themselves.
    journalForTicks.store(keypeckJournal_.get());
  }
  return *keypeckJournal_;
}

void TForm1::openKeyPeckJournal() {
  // A journal that cannot be opened now (its folder unwritable, another station on the
  // same file) does not stop the start-up; the first row tries again and says why.
  try {
    keypeckJournal();
  } catch (const std::exception& e) {
    systemMessage(QStringLiteral("Key-peck rows cannot be kept yet: %1").arg(QString::fromStdString(e.what())));
  }
}

// One row of the key-peck log, as the lab's other programs read it: into the journal at
// once, into `key_pecks` by the journal's writer, in order, with bound values (a bird
// named O'Neil or a file named it's.wav is stored as it is).
void TForm1::logKeyPeck(const QString& bird, int key, const QString& song, const QString& date,
                        const QString& time) {
  keypeckJournal().append({bird, key, tirra::operant::songForRow(song), date, time});
  // The grid on screen reads it shortly (the journal's writer is quick; if it is not,
  // its waitingChanged brings another read when the row is in).
  followNewKeypeckRows();
}
