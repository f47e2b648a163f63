// The main window: construction from the six pages, the properties file and the
// connection.
#include "shell/tform1.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "operant/journal/keypeck_journal.h"
#include "persistence/config.h"
#include "persistence/station_property.h"
#include "persistence/window/connect_dialog.h"
#include "platform/paths.h"
#include "shell/pages.h"
#include "shell/window_fit.h"
#include "widgets/numlab.h"

TForm1::TForm1() {
  // 1. The window and its designed components.
  buildWindow();
  // 2. Text fields empty.
  dateText.clear();
  timeText.clear();
  for (QString& n : birdNames) n.clear();
  // 3.-7. Properties file and connection.
  readPropertiesAndConnect();
  // 8. Guard flags.
  activationEnabled = true;
  channelControlsLoaded = false;
}

// Out of line: the journal's type is complete here.
// The key clock stops before anything its ticks reach (the bird controls, the sound
// cache, the journal) goes.
TForm1::~TForm1() {
  stopKeyClock();
  healthMonitor.reset();
  healthAlerts.reset();
}

void TForm1::buildWindow() {
  setObjectName("Form1");
  setWindowTitle("Tirra Recorder Noll 1.12");
  auto* central = new QWidget(this);
  auto* lay = new QVBoxLayout(central);
  lay->setContentsMargins(0, 0, 0, 0);
  controls = new QTabWidget(central);
  controls->setObjectName("controls");
  // Every page scrolls where the screen is smaller than the page needs.
  using tirra::shell::scrollablePage;
  controls->addTab(scrollablePage(buildMainPage()), "Main");
  controls->addTab(scrollablePage(buildRecordingPage()), "Recording");
  controls->addTab(scrollablePage(buildPlaybacksPage()), "Playbacks");
  controls->addTab(scrollablePage(buildDevicesPage()), "Operant devices");
  controls->addTab(scrollablePage(buildAnimalsPage()), "Animals");
  controls->addTab(scrollablePage(buildLogPage()), "Log && options");
  controls->setCurrentIndex(0);
  lay->addWidget(controls);
  setCentralWidget(central);
  resize(1040, 838);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  biofeedbacktimer = new QTimer(this);
  biofeedbacktimer->setObjectName("biofeedbacktimer");
  biofeedbacktimer->setInterval(20000);

  findSingleControls();
  addHealthParts();
  addFeedbackPage();
  prepareEngine();
  connectHandlers();
  Timer1->start();  // enabled from the start; the first tick runs the deferred initialisation
}

void TForm1::findSingleControls() {
  wait = widget<QLabel>("wait");
  Label1 = widget<QLabel>("Label1");
  timer_interval = widget<QSlider>("timer_interval");
  timer_val = widget<NumLab>("timer_val");
  messages = widget<QPlainTextEdit>("messages");
  // Each concern's own.
  findRecordingControls();
  findTrainingControls();
  findOperantControls();
}

void TForm1::readPropertiesAndConnect() {
  // A file that cannot be opened or a missing key raises ConfigError: the program ends
  // with its code before any window is shown.
  tirra::db::ServerLogin::fromProperties(tirra::localPath(Config::kStationFile)).applyTo(MyConnection1);
  // The name the lab's tables know the station by (`station = NAME`, else the host name).
  tirra::db::takeStationName(tirra::localPath(Config::kStationFile));
  sessionStartCount = 1;
  tirra::db::askThroughConnectDialog(MyConnection1);
  // A change the server refused has been dropped; the handler's guard shows the error,
  // and the list keeps it.
  MyConnection1.writeRefused = [this](const QString& table, const QString& why) {
    systemMessage(QStringLiteral("The server refused a change to table %1; the change was dropped: %2").arg(table, why));
  };
  startReach = MyConnection1.tryConnect(&startFailure);
  if (startReach != tirra::db::Reach::Connected) {
    // Silent here: the next database access asks the user through the connect dialog;
    // where nobody can answer it, the first tick starts without the server
    // (persistence/window/server_away.cpp).
    MyConnection1.LoginPrompt = true;
  }
}
