// The per-session tick: once per main-timer tick while recording runs, each session turns
// its keys' levels (or chance) into a playback of the next sound of its list, within its
// gap and quota, and logs pecks and playbacks to `key_pecks`.
#include <QCheckBox>
#include <QLabel>

#include "operant/journal/journal_format.h"
#include "operant/journal/keypeck_journal.h"
#include "platform/random.h"
#include "shell/tform1.h"
#include "training/rules/playback_rules.h"
#include "widgets/colours.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

namespace {

const tirra::training::RandomBelow kRandom = [](int n) { return tirra::randomBelow(n); };

QColor colourOf(KeyColour k) {
  switch (k) {
    case KeyColour::red: return colours::Red;
    case KeyColour::blue: return colours::Blue;
    case KeyColour::yellow: break;
  }
  return colours::Yellow;
}

}  // namespace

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

void TForm1::runSessionTicks() {
  for (int s = 0; s < 20; ++s) runSessionTick(s);
}

void TForm1::runSessionTick(int s) {
  using namespace tirra::training;
  SessionRecord& r = sessionRecords[s];
  const int c = s / 2;
  KeyInput& key1 = keyInputs[2 * c];
  KeyInput& key2 = keyInputs[2 * c + 1];
  KeyTickState k1{key1.colour, key1.pecked};
  KeyTickState k2{key2.colour, key2.pecked};
  TickInputs in;
  in.key1Pressed = keyLevel(2 * c) == 0;
  in.key2Pressed = keyLevel(2 * c + 1) == 0;
  in.letGoOfKey = let_go_of_key->isChecked();
  in.keyTrack = key_track->isChecked();
  // "No playbacks at night": a session still active when night falls plays nothing until
  // the day's first evaluation (pecks are still logged).
  in.playbacksAllowed = !(dont_train_at_night->isChecked() && nightTime());
  // The odds as the session's label shows them.
  r.odds = static_cast<float>(passiveOddsLabels[s]->value());
  const TickDecision d = decideTick(r, k1, k2, in, kRandom);
  if (!d.ran) return;
  key1.colour = k1.colour;
  key1.pecked = k1.pecked;
  key2.colour = k2.colour;
  key2.pecked = k2.pecked;
  if (r.control != 0) {
    keyShapes[2 * c]->setBrushColor(colourOf(key1.colour));
    keyShapes[2 * c + 1]->setBrushColor(colourOf(key2.colour));
  }
  for (int j = 0; j < 2; ++j)
    if (d.logPeck[j]) logKeyPeck(birdNames[c], j + 1, QStringLiteral("keypeck event"), dateText, timeText);
  switch (d.box) {
    case BoxPaint::Teal: boxShapes[c]->setBrushColor(colours::Teal); break;
    case BoxPaint::MoneyGreen: boxShapes[c]->setBrushColor(colours::MoneyGreen); break;
    case BoxPaint::Olive: boxShapes[c]->setBrushColor(colours::Olive); break;
    case BoxPaint::None: break;
  }
  if (!d.play) return;
  // Training plays the session's next sound; the row names what played.
  if (const auto played = playSessionSound(s, d, k1, k2))
    logKeyPeck(birdNames[c], played->keyCode, played->fileName, dateText, timeText);
}
