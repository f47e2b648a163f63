// Connects the training handlers of the window to their widgets: the lights, the session
// editor, the sound lists, the playback settings and the training display.
#include "shell/wiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <functional>

#include "training/sound_lists.h"
#include "widgets/filelistbox.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

using tirra::wiring::onFamily;
using tirra::wiring::onWidget;

namespace {

// Runs a handler when a widget without a click signal of its own (a label, a bar) is
// pressed with any mouse button, or clicked (left button pressed and released on it).
class MouseWatcher : public QObject {
 public:
  enum class On { Press, Click };
  MouseWatcher(QWidget* w, On on, std::function<void()> handler) : QObject(w), on_(on), handler_(std::move(handler)) {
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
    new MouseWatcher(f->widget<QWidget>(QString::fromLatin1(pattern).arg(i)), on, [f, handler] { (f->*handler)(); });
}

// Key releases in the folder boxes reach playbacks_folder0KeyUp, inside the error guard.
class FolderKeyUp : public QObject {
 public:
  explicit FolderKeyUp(TForm1* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A locked (disabled) box takes no keys.
    if (event->type() == QEvent::KeyRelease && static_cast<QWidget*>(watched)->isEnabled())
      tirra::guard([&] { form_->playbacks_folder0KeyUp(watched); });
    return false;
  }

 private:
  TForm1* form_;
};

}  // namespace

void TForm1::connectTrainingHandlers() {
  // Lights on and off.
  onWidget<SpinButton>(this, "lights_onCtrl", &SpinButton::upClick, &TForm1::lights_onCtrlUpClick);
  onWidget<SpinButton>(this, "lights_onCtrl", &SpinButton::downClick, &TForm1::lights_onCtrlDownClick);
  onWidget<SpinButton>(this, "lights_offCtrl", &SpinButton::upClick, &TForm1::lights_offCtrlUpClick);
  onWidget<SpinButton>(this, "lights_offCtrl", &SpinButton::downClick, &TForm1::lights_offCtrlDownClick);

  // The session editor and the shortcuts of the "settings" page.
  onFamily<SpinButton>(this, "session_min%1", 1, 40, &SpinButton::upClick, &TForm1::session_min1UpClick);
  onFamily<SpinButton>(this, "session_min%1", 1, 40, &SpinButton::downClick, &TForm1::session_min1DownClick);
  onFamily<SpinButton>(this, "session_hours%1", 1, 40, &SpinButton::upClick, &TForm1::session_hours1UpClick);
  onFamily<SpinButton>(this, "session_hours%1", 1, 40, &SpinButton::downClick, &TForm1::session_hours1DownClick);
  onFamily<QCheckBox>(this, "session%1", 1, 20, &QCheckBox::toggled, &TForm1::session1Click);
  onFamily<QComboBox>(this, "session_playback_control%1", 0, 19, &QComboBox::activated,
                      &TForm1::session_playback_control0Change);
  onFamily<QComboBox>(this, "session_playback_list%1", 0, 19, &QComboBox::activated,
                      &TForm1::session_playback_list0Change);
  onFamily<RadioGroup>(this, "onset_timing%1", 1, 20, &RadioGroup::clicked, &TForm1::onset_timing1Click);
  onFamily<QToolButton>(this, "session_lock%1", 1, 10, &QToolButton::clicked, &TForm1::session_lock2Click);
  onWidget<QPushButton>(this, "BitBtn2", &QPushButton::clicked, &TForm1::BitBtn2Click);
  onWidget<QPushButton>(this, "BitBtn3", &QPushButton::clicked, &TForm1::BitBtn3Click);
  onWidget<QPushButton>(this, "BitBtn4", &QPushButton::clicked, &TForm1::BitBtn4Click);
  onWidget<QPushButton>(this, "BitBtn5", &QPushButton::clicked, &TForm1::BitBtn5Click);

  // Sound lists.
  onFamily<QPushButton>(this, "play%1", 0, 19, &QPushButton::clicked, &TForm1::play0Click);
  onFamily<QToolButton>(this, "lock%1", 0, 9, &QToolButton::clicked, &TForm1::lock0Click);
  onFamily<QPushButton>(this, "input%1", 0, 19, &QPushButton::clicked, &TForm1::input0Click);
  onFamily<FileListBox>(this, "playbacks_%1", 0, 19, &FileListBox::userClicked, &TForm1::playbacks_0Click);
  onFamily<FileListBox>(this, "playbacks_%1", 0, 19, &FileListBox::filesRead, &TForm1::soundListRead);
  onFamily<QPushButton>(this, "reset_counts%1", 0, 19, &QPushButton::clicked, &TForm1::reset_counts0Click);
  onFamily<QSlider>(this, "switch_quota_Tb%1", 1, 10, &QSlider::valueChanged, &TForm1::switch_quota_Tb1Change);
  onWidget<RadioGroup>(this, "mode", &RadioGroup::clicked, &TForm1::modeClick);
  onWidget<QPushButton>(this, "Update_lists", &QPushButton::clicked, &TForm1::Update_listsClick);
  auto* keyUp = new FolderKeyUp(this);
  for (int l = 0; l < 20; ++l) {
    widget<QLineEdit>(QString("playbacks_folder%1").arg(l))->installEventFilter(keyUp);
    tirra::training::watchListContents(widget<FileListBox>(QString("playbacks_%1").arg(l)),
                                       widget<QLabel>(QString("song%1").arg(l)));
  }

  // Train, Reset, quota, gap and odds.
  onFamily<QToolButton>(this, "train%1", 1, 10, &QToolButton::clicked, &TForm1::train1Click);
  onFamily<QToolButton>(this, "train%1a", 1, 10, &QToolButton::clicked, &TForm1::train1Click);
  onFamily<QPushButton>(this, "Reset%1", 1, 10, &QPushButton::clicked, &TForm1::Reset1Click);
  onFamily<QCheckBox>(this, "enable_quota%1", 1, 20, &QCheckBox::toggled, &TForm1::enable_quota1Click);
  onFamily<UpDown>(this, "quota_UpDown%1", 1, 20, &UpDown::changing, &TForm1::quota_UpDown1Changing);
  onFamily<UpDown>(this, "gap_UpDown%1", 1, 20, &UpDown::changing, &TForm1::gap_UpDown1Changing);
  onFamily<UpDown>(this, "passive_odds_UpDown%1", 1, 20, &UpDown::changing, &TForm1::passive_odds_UpDown1Changing);

  // The channel summary and the explanations behind the counters.
  using On = MouseWatcher::On;
  onFamily<Shape>(this, "Box%1", 1, 10, &Shape::mousePressed, &TForm1::Box1MouseDown);
  // Every counter of a kind explains itself, all twenty key counters, all ten passive
  // counters and passive signs and all ten recordings bars alike.
  watchFamily(this, "Playbacks%1", 20, On::Press, &TForm1::Playbacks2MouseDown);
  watchFamily(this, "passive_played%1", 10, On::Press, &TForm1::passive_played1MouseDown);
  watchFamily(this, "playing%1", 10, On::Click, &TForm1::playing1Click);
  watchFamily(this, "recorded%1", 10, On::Press, &TForm1::recorded1MouseDown);
  onWidget<QPushButton>(this, "help_keys", &QPushButton::clicked, &TForm1::help_keysClick);
}
