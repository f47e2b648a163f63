/*
 * Lets the user pick a channel's input, output, output period and bird name, and hands the result
 * back as a SetupChoice. The constructor fills the boxes from the device list and the stored
 * values and only then connects the change handlers; after that, a new device choice refills its
 * channel box through fillChannels. The item data of a device box ties the methods together: zero
 * or more is an index into devices_, a negative value one of the special cases below. accept()
 * checks the name and the song path before the dialog closes, while choice() reads the widgets
 * without checking them.
 */
#include "recording/component/setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/prompts.h"
#include "recording/component/bird_name.h"
#include "recording/component/input_source.h"
#include "recording/component/song_files.h"
#include "recording/component/wav_files.h"

namespace tirra::rec {

namespace {
// Item data of the device boxes: the device's place in the list, -1 for "none",
// -2 for a stored device that is not present now (kept as it was), -3 for the file input.
constexpr int kNone = -1;
// The special values must stay negative: the methods below take pos >= 0 as the sign of a real
// index into devices_.
constexpr int kAbsent = -2;
constexpr int kFile = -3;
// "256 frames (5.8 ms)"
QString periodText(std::int32_t frames) {
  // 1000.0 keeps the division in floating point: at 44100 frames a second, 256 frames give 5.80
  // ms, shown as 5.8.
  return QStringLiteral("%1 frames (%2 ms)").arg(frames).arg(1000.0 * frames / kSampleRate, 0, 'f', 1);
}
}  // namespace

// devices_ is the dialog's own list, so the indexes stored as item data keep their meaning for as
// long as the dialog is open.
BirdSetupDialog::BirdSetupDialog(const QList<AudioDevice>& devices, const QString& problem,
                                 const SetupChoice& current, const QString& channelLetter, QWidget* parent)
    : QDialog(parent), devices_(devices) {
  setObjectName(QStringLiteral("birdSetupDialog"));
  setWindowTitle(channelLetter.isEmpty() ? QStringLiteral("Channel setup")
                                         : QStringLiteral("Channel %1 setup").arg(channelLetter));
  setModal(true);

  inputDevice_ = new QComboBox(this);
  inputDevice_->setObjectName(QStringLiteral("inputDevice"));
  inputChannel_ = new QComboBox(this);
  inputChannel_->setObjectName(QStringLiteral("inputChannel"));
  outputDevice_ = new QComboBox(this);
  outputDevice_->setObjectName(QStringLiteral("outputDevice"));
  outputChannel_ = new QComboBox(this);
  outputChannel_->setObjectName(QStringLiteral("outputChannel"));
  // How much sound the output mixes at a time: a playback starts at the next period, so a
  // shorter period answers sooner and wakes the machine more often.
  outputPeriod_ = new QComboBox(this);
  outputPeriod_->setObjectName(QStringLiteral("outputPeriod"));
  const std::int32_t period = current.outputPeriod > 0 ? current.outputPeriod : std::int32_t(kOutputFramesPerBuffer);
  for (std::int32_t frames : kOutputPeriodChoices)
    outputPeriod_->addItem(periodText(frames), frames);
  // With the stored period added when it is not a standard choice, the findData below always finds
  // an item, and OK gives the same period back.
  if (outputPeriod_->findData(period) < 0) outputPeriod_->addItem(periodText(period), period);  // a stored odd one
  outputPeriod_->setCurrentIndex(outputPeriod_->findData(period));
  outputGives_ = new QLabel(this);
  outputGives_->setObjectName(QStringLiteral("outputGives"));
  birdName_ = new QLineEdit(current.birdName, this);
  birdName_->setObjectName(QStringLiteral("birdName"));
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("deviceNote"));
  note_->setWordWrap(true);

  // A file input keeps its path in inputDevice and its gap in inputChannel. For a real device
  // those fields hold a name and an input number, so they reach the file widgets only when the
  // module says file.
  const bool storedFile = isFileInput(current.inputModule);
  inputFile_ = new QLineEdit(storedFile ? current.inputDevice : QString(), this);
  inputFile_->setObjectName(QStringLiteral("inputFile"));
  inputFile_->setPlaceholderText(QStringLiteral("a WAV file, or a folder of WAV files played in name order"));
  auto* browse = new QPushButton(QStringLiteral("Browse…"), this);
  browse->setObjectName(QStringLiteral("inputFileBrowse"));
  connect(browse, &QPushButton::clicked, this, [this] { browseForSong(); });
  inputGap_ = new QSpinBox(this);
  inputGap_->setObjectName(QStringLiteral("inputGap"));
  inputGap_->setRange(0, kMaxGapSeconds);
  inputGap_->setSuffix(QStringLiteral(" s"));
  // A stored gap outside the range is pulled in: 5000 shows as 3600, -5 as 0.
  inputGap_->setValue(storedFile ? std::clamp(current.inputChannel, 0, kMaxGapSeconds) : 0);
  // The layout makes the path box and the Browse button children of fileRow_, so enabling or
  // disabling the row covers both.
  fileRow_ = new QWidget(this);
  auto* fileLayout = new QHBoxLayout(fileRow_);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  fileLayout->addWidget(inputFile_, 1);
  fileLayout->addWidget(browse);

  // The "none" item is always at place 0, so selected == 0 after the loop means that no stored
  // choice was matched. Devices with no channel in this direction are left out, so an item's place
  // in the box can differ from its index in devices_; the item data carries the index.
  auto fillDevices = [&](QComboBox* box, bool input, const QString& module, const QString& name) {
    box->addItem(input ? QStringLiteral("(no input)") : QStringLiteral("(no output)"), kNone);
    int selected = 0;
    for (int i = 0; i < devices_.size(); ++i) {
      const AudioDevice& d = devices_[i];
      if ((input ? d.maxInputs : d.maxOutputs) <= 0) continue;
      box->addItem(d.label(), i);
      // A stored entry without a module matches by name alone. If several devices match, the last
      // one listed is selected.
      if (d.name == name && (isUnsetId(module) || d.module == module)) selected = box->count() - 1;
    }
    if (input) {
      // Recorded song instead of a device, so a channel can be tuned and shown without a bird
      // or a sound card.
      box->addItem(QStringLiteral("File or folder…"), kFile);
      // This also makes selected non-zero, so the test below does not take the stored path for the
      // name of a missing device.
      if (storedFile) selected = box->count() - 1;
    }
    if (!isUnsetId(name) && selected == 0) {
      // The stored device is missing now: keep it selectable so that OK does not lose it.
      box->addItem(QStringLiteral("%1 (not present)").arg(name), kAbsent);
      selected = box->count() - 1;
    }
    box->setCurrentIndex(selected);
  };
  fillDevices(inputDevice_, true, current.inputModule, current.inputDevice);
  fillDevices(outputDevice_, false, current.outputModule, current.outputDevice);
  // These calls read the current item of the device boxes, so they come after fillDevices. They
  // also come before the connections below, whose handlers select channel 0 and would lose the
  // stored one.
  fillChannels(inputDevice_, inputChannel_, true, current.inputChannel);
  fillChannels(outputDevice_, outputChannel_, false, current.outputChannel);
  // The gap box sits in a form row of its own, outside fileRow_, and has to be switched
  // separately.
  auto showFileRows = [this] {
    fileRow_->setEnabled(fileChosen());
    inputGap_->setEnabled(fileChosen());
  };
  showFileRows();
  // A channel number chosen for the former device says nothing about the new one, so the selection
  // goes back to the first input.
  connect(inputDevice_, &QComboBox::currentIndexChanged, this, [this, showFileRows] {
    fillChannels(inputDevice_, inputChannel_, true, 0);
    showFileRows();
  });
  // The label stays empty for "none", for an absent device and for a device that reports no
  // latency above zero.
  auto showOutputGives = [this] {
    const int pos = outputDevice_->currentData().toInt();
    outputGives_->setText(pos >= 0 && pos < devices_.size() && devices_[pos].lowOutputLatencyMs > 0
                              ? QStringLiteral("the device's own lowest latency: %1 ms")
                                    .arg(devices_[pos].lowOutputLatencyMs, 0, 'f', 1)
                              : QString());
  };
  showOutputGives();
  connect(outputDevice_, &QComboBox::currentIndexChanged, this, [this, showOutputGives] {
    fillChannels(outputDevice_, outputChannel_, false, 0);
    showOutputGives();
  });
  // An absent device has no entry in devices_, so choice() takes its module and name from these
  // properties.
  inputDevice_->setProperty("storedModule", current.inputModule);
  inputDevice_->setProperty("storedName", current.inputDevice);
  outputDevice_->setProperty("storedModule", current.outputModule);
  outputDevice_->setProperty("storedName", current.outputDevice);

  // The problem is tested before the empty list, because a sound system that failed may also have
  // listed no devices, and the reason tells the user more.
  if (!problem.isEmpty())
    note_->setText(QStringLiteral("The sound system cannot be used: %1").arg(problem));
  else if (devices_.isEmpty())
    note_->setText(QStringLiteral("No sound device was found on this machine. A file input can still play "
                                  "recorded song into the channel."));
  else
    note_->setText(QStringLiteral("Choose where this channel's bird is heard and where its playbacks go."));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Input device:"), inputDevice_);
  form->addRow(QStringLiteral("Input:"), inputChannel_);
  form->addRow(QStringLiteral("Song file or folder:"), fileRow_);
  form->addRow(QStringLiteral("Gap after each file:"), inputGap_);
  form->addRow(QStringLiteral("Output device:"), outputDevice_);
  form->addRow(QStringLiteral("Output:"), outputChannel_);
  form->addRow(QStringLiteral("Output period:"), outputPeriod_);
  form->addRow(QString(), outputGives_);
  form->addRow(QStringLiteral("Bird name:"), birdName_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("buttons"));
  // The OK button goes through the accept() override, so its checks run before the dialog can
  // close.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note_);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

// Item data counts channels from 0 and the text from 1: "input 1" holds 0. "None" and the file
// input have no channels, which leaves the box empty and disabled. A select beyond the device's
// last channel falls back to that last one.
void BirdSetupDialog::fillChannels(QComboBox* deviceBox, QComboBox* channelBox, bool input, int select) {
  channelBox->clear();
  const int pos = deviceBox->currentData().toInt();
  int count = 0;
  if (pos >= 0 && pos < devices_.size()) count = input ? devices_[pos].maxInputs : devices_[pos].maxOutputs;
  // The channel count of an absent device is not known, so just enough are offered to include the
  // wanted one: select 3 gives four items, with the fourth selected.
  if (pos == kAbsent) count = std::max(1, select + 1);
  const QString word = input ? QStringLiteral("input %1") : QStringLiteral("output %1");
  for (int i = 0; i < count; ++i) channelBox->addItem(word.arg(i + 1), i);
  channelBox->setEnabled(count > 0);
  if (count > 0) channelBox->setCurrentIndex(std::clamp(select, 0, count - 1));
}

// Turns the item data back into stored values. A present device gives its current module and name,
// an absent one the stored pair, and "none" leaves both empty.
SetupChoice BirdSetupDialog::choice() const {
  SetupChoice c;
  c.birdName = birdName_->text();
  auto read = [this](QComboBox* deviceBox, QComboBox* channelBox, QString& module, QString& name,
                     std::int32_t& channel) {
    const int pos = deviceBox->currentData().toInt();
    if (pos >= 0 && pos < devices_.size()) {
      module = devices_[pos].module;
      name = devices_[pos].name;
    } else if (pos == kAbsent) {
      module = deviceBox->property("storedModule").toString();
      name = deviceBox->property("storedName").toString();
    } else {
      module.clear();
      name.clear();
    }
    // An empty channel box has no current data, so the channel is 0.
    channel = channelBox->count() > 0 ? channelBox->currentData().toInt() : 0;
  };
  read(inputDevice_, inputChannel_, c.inputModule, c.inputDevice, c.inputChannel);
  // This has to follow read(), which clears the module and name for the file item and would wipe
  // out the path set here. The gap travels in inputChannel, where the constructor looks for it.
  if (fileChosen()) {
    c.inputModule = QString::fromLatin1(kFileInputModule);
    c.inputDevice = inputFile_->text().trimmed();
    c.inputChannel = inputGap_->value();
  }
  read(outputDevice_, outputChannel_, c.outputModule, c.outputDevice, c.outputChannel);
  c.outputPeriod = outputPeriod_->currentData().toInt();
  return c;
}

bool BirdSetupDialog::fileChosen() const { return inputDevice_->currentData().toInt() == kFile; }

// The picker offers WAV files; a folder is typed into the path box. An empty answer leaves the
// path as it was.
void BirdSetupDialog::browseForSong() {
  const QString chosen = tirra::prompts().openFileName(this, QStringLiteral("WAV files (*.wav *.WAV)"),
                                                      inputFile_->text().trimmed());
  if (!chosen.isEmpty()) inputFile_->setText(chosen);
}

// Each failed check returns before the base class is called, which keeps the dialog open with the
// focus on the field to correct. The song path is checked only while the file item is chosen, so
// text left in the disabled box cannot block OK.
void BirdSetupDialog::accept() {
  if (const QString problem = birdNameProblem(birdName_->text()); !problem.isEmpty()) {
    tirra::prompts().message(tirra::MsgKind::Warning, problem);
    birdName_->setFocus();
    return;
  }
  if (fileChosen()) {
    const QString problem = fileInputPathProblem(inputFile_->text());
    if (!problem.isEmpty()) {
      tirra::prompts().message(tirra::MsgKind::Warning, problem);
      inputFile_->setFocus();
      return;
    }
  }
  QDialog::accept();
}

}  // namespace tirra::rec
