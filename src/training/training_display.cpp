// The channel summary behind each box and the explanations behind the counters.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/prompts.h"
#include "shell/tform1.h"
#include "training/rules/session_summary.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

namespace {

// Where the summary and the explanations open on the screen.
const QPoint kInformationPosition{300, 20};

void inform(const QString& text) { tirra::prompts().message(tirra::MsgKind::Information, text, kInformationPosition); }

}  // namespace

// What the channel's box colours mean, then both of its sessions as they stand.
void TForm1::showChannelSummary(int c) {
  SessionRecord first, second;
  {
    auto t = training();
    first = t->sessions[2 * c];
    second = t->sessions[2 * c + 1];
  }
  inform(QString::fromStdString(tirra::training::channelSummary(first, second)));
}

void TForm1::Box1MouseDown(QObject* sender) {
  const int c = indexOfSender(boxShapes, sender);
  if (c >= 0) showChannelSummary(c);
}

void TForm1::Playbacks2MouseDown() {
  inform(QString("This is the number of operant playbacks (usually trigered by key-peck) the bird heard during the "
                 "current session\r\r") +
         "For operant playabacks to work you will need to have appropriate NI card, and you need to set the "
         "Digital I/O channels" +
         "\r For more information see help chapter 9, step 6: setting playbacks. Note that setting passive "
         "playbacks is much easier.");
}

void TForm1::passive_played1MouseDown() {
  inform(QString("This is the number of passive playbacks (usually trigered by key-peck) the bird heard during the "
                 "current session") +
         "setting passive playbacks is easy and requires no additional hardware. See help chapter 9 step 6: "
         "setting playbacks");
}

void TForm1::playing1Click() { inform("A passive playbacks session is enabled"); }

void TForm1::recorded1MouseDown() {
  inform(QString("This bar represents the number of recording sessions (when sound passed threshold)  since the "
                 "morning.") +
         " Max in this bar is 1000.");
}

// The wiring and testing of the keys are described in the station's manual. It is not
// opened from here: the box names it.
void TForm1::help_keysClick() {
  inform("How to wire and test the keys is described in the station's manual, docs/manual.html.");
}

