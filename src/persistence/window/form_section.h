// The window's persistence section: included inside class TForm1 (shell/tform1.h), so that
// this concern's handlers, controls and state are declared in its own folder. Types
// it names are declared before the class in tform1.h.
 public:
  tirra::shell::ControlFamilies persistenceFamilies();  // controls.cpp
  // tables (tables.cpp)
  bool tableExists(const QString& name);
  void createSettingsTable();
  void createKeyPecksTable();
  void createNidaqTable();
  void createChannelsTable();
  void createAnimalsTable();
  void createSessionsTable();
  void openTables();
  // bird rows (bird_rows.cpp)
  void loadBirdRows();
  void refreshBirdNamesAndAges();
  void refreshAges();
  void hatch1Change(QObject* sender);
  void start1Change(QObject* sender);
  void end1Change(QObject* sender);
  void update_tablesClick();
  // database switch and defaults (database_switch.cpp)
  void listDatabases();
  void change_databaseClick();
  void defaultsClick();
  void restoreDefaults();  // each concern's own, below
  // the settings copy (settings_copy.cpp): the rows of channels, settings, sessions and
  // nidaq as the station holds them, in c:\tirra\settings-copy.json, written whole after
  // the start-up, after every change posted to them (soon, off the window's thread) and
  // on closing; a start with the server away begins from it.
  void keepSettingsCopy();      // after a change: once, soon, off the window's thread
  void writeSettingsCopySoon(); // what keepSettingsCopy leads to
  void writeSettingsCopyNow();  // at once, after any write still under way
  void settingsCopyWritten(const QString& failure);  // a write's end; a failure is told once
  void writeChangesKeptInCopy();  // start-up with the server: what a run without it changed
  void startFromSettingsCopy(const tirra::db::SettingsCopy& copy);
  std::array<tirra::db::Table*, 4> copiedTables();  // channels, current, sessions, NIDAQ
  // a start without the server (server_away.cpp): at the first tick, when the
  // constructor could not connect and nobody can type a login, the tables come from the
  // copy, or (no copy yet) the start-up waits; the server is tried again every 10 s off
  // the window's thread, and once it answers the station goes on with its tables.
  bool readyToStartUp();        // false while the start-up waits for the server
  bool personAtWindow() const;  // a start without --start, on a screen: the "Connect" dialog may ask
  void tryServerAgain();
  void serverProbed(const tirra::db::ProbeResult& result, const tirra::db::ServerLogin& login);
  void backToServer(const tirra::db::ServerLogin& login);
  void tellServerAbsence(tirra::db::Reach reach, const QString& why);

  tirra::db::Reach startReach = tirra::db::Reach::Connected;  // the constructor's connection
  QString startFailure;        // and the server's words when it failed
  bool waitingForServer = false;  // no copy: the start-up waits for the server
  bool serverProbing = false;     // a probe runs
  QString serverAbsenceSaid;      // what was said last of the server's absence
  qint64 serverAbsenceSaidAt = 0; // when (steady ms)
  QTimer serverRetry;             // every 10 s while the station works without the server
  QThreadPool serverProbePool;    // the probes: a connection of their own, a short timeout
  bool settingsCopyReady = false; // the start-up loaded the tables: copies may be written
  QString settingsCopyFailure;    // what was said last of a copy not written
  QTimer settingsCopySoon;        // single shot: one copy after the changes of a handler
  QThreadPool settingsCopyPool;   // one thread: copies land in the order they were taken

  tirra::db::Connection MyConnection1;
  tirra::db::Table current{MyConnection1, "settings", 1000};
  tirra::db::Table NIDAQ{MyConnection1, "nidaq", 50};
  tirra::db::Table keypeckTable{MyConnection1, "key_pecks", 2000};
  tirra::db::Table channels{MyConnection1, "channels", 0};
  tirra::db::Table sessions{MyConnection1, "sessions", 25};
  tirra::db::Query MyQuery1{MyConnection1};
  tirra::db::Command MyCommand1{MyConnection1};
  tirra::db::MarkerFile birdsMarker;

  std::array<QDateEdit*, 10> hatchPickers{};  // hatch1..hatch10 (found with the arrays)
  std::array<QDateEdit*, 10> startPickers{};
  std::array<QDateEdit*, 10> endPickers{};

 private:
  void connectPersistenceHandlers();  // wiring.cpp
