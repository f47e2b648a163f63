// The window's health section: included inside class TForm1 (shell/tform1.h), so that
// this concern's handlers, controls and state are declared in its own folder. Types
// it names are declared before the class in tform1.h.
 public:
  // parts (health_parts.cpp): a light on each channel panel of the Main page, one for the
  // station beside the clock's bar, and the open conditions on "Log & options"
  void addHealthParts();
  // looks (health_window.cpp): every few seconds the window takes a look at the station
  // (its channels' counters, keys, folders, the journal and the key clock: reads of
  // memory only) and hands it to the monitor, which evaluates it on its own thread; what
  // began or ended comes back queued
  void startHealthWatch();  // at the end of the start-up
  void lookAtHealth();
  void showHealth(const tirra::health::HealthMonitor::Outcome& outcome);
  void tellHealthChange(const tirra::health::Tracker::Change& change);
  // settings (health_settings.cpp): the rules' thresholds and the alert command, shown on
  // "Log & options" and kept in the station's own table health_settings
  void addHealthSettingsParts(QBoxLayout* into);
  void loadHealthSettings();
  void saveHealthSettings();
  void showHealthSettings();
  tirra::health::Settings healthSettings;
  QString healthAlertCommand;
  bool healthAlertWarnings = false;
  std::unique_ptr<tirra::health::HealthMonitor> healthMonitor;
  std::unique_ptr<tirra::health::AlertRunner> healthAlerts;
  QTimer* healthTimer = nullptr;
  std::int64_t rowsWaitingSince = 0;
  std::array<Shape*, 10> healthLights{};
  Shape* stationHealthLight = nullptr;
  // The lights' colours by name ("green", "amber", "red"; empty before the first look),
  // as the heartbeat reports them.
  std::array<QString, 10> healthLightNames{};
  QString stationHealthLightName;
  QTableWidget* healthConditions = nullptr;
