// The channel summary behind each box and the explanations behind the counters.
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

#include "platform/prompts.h"
#include "shell/wiring.h"
#include "training/rules/session_summary.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

namespace {

// Where the summary and the explanations open on the screen.
const QPoint kInformationPosition{300, 20};

void inform(const QString& text) { tirra::prompts().message(tirra::MsgKind::Information, text, kInformationPosition); }

// Runs a handler when a widget without a click signal of its own (a label, a bar) is
// pressed with any mouse button, or clicked (left button pressed and released on it).
class MouseWatcher : public QObject {
 public:
  enum class On { Press, Click };
  MouseWatcher(QWidget* w, On on, std::function<void()> handler)
      : QObject(w), on_(on), handler_(std::move(handler)) {
    w->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) {
      const auto* m = static_cast<QMouseEvent*>(e);
      pressed_ = m->button() == Qt::LeftButton;
      if (on_ == On::Press) tirra::guard(handler_);
    } else if (e->type() == QEvent::MouseButtonRelease && on_ == On::Click) {
      const auto* m = static_cast<QMouseEvent*>(e);
      const bool inside = static_cast<QWidget*>(watched)->rect().contains(m->position().toPoint());
      if (pressed_ && inside && m->button() == Qt::LeftButton) tirra::guard(handler_);
      pressed_ = false;
    }
    return false;
  }

 private:
  On on_;
  std::function<void()> handler_;
  bool pressed_ = false;
};

// Watches every widget named pattern.arg(1) .. pattern.arg(count).
void watchFamily(TForm1* f, const char* pattern, int count, MouseWatcher::On on, void (TForm1::*handler)()) {
  for (int i = 1; i <= count; ++i)
    if (auto* w = f->findChild<QWidget*>(QString::fromLatin1(pattern).arg(i)))
      new MouseWatcher(w, on, [f, handler] { (f->*handler)(); });
}

}  // namespace

// What the channel's box colours mean, then both of its sessions as they stand.
void TForm1::showChannelSummary(int c) {
  inform(QString::fromStdString(tirra::training::channelSummary(sessionRecords[2 * c], sessionRecords[2 * c + 1])));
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

void TForm1::connectTrainingDisplayHandlers() {
  using tirra::wiring::onFamily;
  using tirra::wiring::onWidget;
  using On = MouseWatcher::On;
  onFamily<Shape>(this, "Box%1", 1, 10, &Shape::mousePressed, [](TForm1* f, QObject* s) { f->Box1MouseDown(s); });
  // Every counter of a kind explains itself, all twenty key counters, all ten passive
  // counters and passive signs and all ten recordings bars alike.
  watchFamily(this, "Playbacks%1", 20, On::Press, &TForm1::Playbacks2MouseDown);
  watchFamily(this, "passive_played%1", 10, On::Press, &TForm1::passive_played1MouseDown);
  watchFamily(this, "playing%1", 10, On::Click, &TForm1::playing1Click);
  watchFamily(this, "recorded%1", 10, On::Press, &TForm1::recorded1MouseDown);
  onWidget<QPushButton>(this, "help_keys", &QPushButton::clicked, [](TForm1* f) { f->help_keysClick(); });
}
