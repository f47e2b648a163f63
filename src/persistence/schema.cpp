/*
 * Creates the station's six MySQL tables and fills four of them with their first rows. Each create
 * function runs a CREATE TABLE text through Command; where rows follow, it opens the table's
 * cursor, since open() throws while the table is missing, and adds them with appendRows(). The
 * settings, key_pecks, nidaq and channels functions do not look whether the table exists, so on an
 * existing one the server's refusal is thrown; animals and sessions ask tableExists() first and
 * can be called again. A marker file is made just before the nidaq table and deleted when the
 * sessions table is dealt with.
 */
#include "persistence/schema.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/errorguard.h"
#include "platform/paths.h"

namespace tirra::db {

// In the defaults below a doubled backslash inside the SQL literal stores one backslash:
// 'c:\\tirra\\in1' holds c:\tirra\in1.

const char* const kCreateSettingsTable =
    "CREATE TABLE `settings` ("
    "`num` tinyint(4) NOT NULL auto_increment,"
    "`bird_ID` char(10) NOT NULL default '99',"
    "`hatching_date` date NOT NULL default '2010-01-01',"
    "`start_training` date NOT NULL default '2010-01-01',"
    "`stop_training` date NOT NULL default '2010-01-01',"
    "`training` tinyint(4) NOT NULL default '0',"
    "`pecks` smallint(6) NOT NULL default '0',"
    "`song_quota` smallint(6) NOT NULL default '10',"
    "`input_folder` varchar(50) NOT NULL default 'c:\\\\tirra\\\\in1',"
    "`sound_folder_size` smallint(6) NOT NULL default '0',"
    "`output_folder_sound` varchar(50) NOT NULL default 'c:\\\\tirra\\\\out1',"
    "`output_folder_features` varchar(50) NOT NULL default 'recs0_features',"
    "`syllable_table` varchar(50) NOT NULL default 'syll_R0',"
    "`entropy_thresh` smallint(6) NOT NULL default '282',"
    "`deriv_thresh` smallint(6) NOT NULL default '116',"
    "`contrast_thresh` smallint(6) NOT NULL default '300',"
    "`syllable_duration_reject` smallint(6) NOT NULL default '300',"
    "`bout_duration_reject` smallint(6) NOT NULL default '0',"
    "`number_of_syllables_reject` smallint(3) unsigned NOT NULL default '255',"
    "`display_contrast` smallint(3) unsigned NOT NULL default '4500',"
    "`fine_segmentation` tinyint(4) NOT NULL default '0',"
    "`hp_small` smallint(6) NOT NULL default '50',"
    "`hp_big` smallint(6) NOT NULL default '500',"
    "`select_list1` tinyint(4) NOT NULL default '1',"
    "`quota` tinyint(4) NOT NULL default '1',"
    "`select_list2` tinyint(4) NOT NULL default '1',"
    "`passive_playbacks` tinyint(4) NOT NULL default '0',"
    "`passive_odds` float NOT NULL default '0',"
    "`passive_quota` smallint(6) NOT NULL default '10',"
    "`passive_quota_check` tinyint(4) NOT NULL default '0',"
    "`bio_feedback` tinyint(4) NOT NULL default '0',"
    "`update` tinyint(4) NOT NULL default '0',"
    "`save` tinyint(4) NOT NULL default '0',"
    "`slave_output` tinyint(4) NOT NULL default '1',"
    "`advance_window` smallint(6) NOT NULL default '44',"
    "`FFT_window` smallint(6) NOT NULL default '441',"
    "`frequency_range` smallint(6) NOT NULL default '2',"
    "`active_or_slave` tinyint(4) NOT NULL default '0',"
    "`pri_segmented_feature` tinyint(4) NOT NULL default '0',"
    "`adapt_thresh` tinyint(4) NOT NULL default '0',"
    "`smooth_feature` tinyint(4) NOT NULL default '0',"
    "`pri_lt` tinyint(4) NOT NULL default '0',"
    "`sec_segmentation` tinyint(4) NOT NULL default '0',"
    "`sec_segmented_feature` tinyint(4) NOT NULL default '0',"
    "`sec_lt` tinyint(4) NOT NULL default '0',"
    "`sec_logic` tinyint(4) NOT NULL default '0',"
    "`pagination` tinyint(4) NOT NULL default '0',"
    "`stop_duration_thresh` smallint(6) NOT NULL default '7',"
    "`bout_duration_thresh` smallint(6) NOT NULL default '100',"
    "PRIMARY KEY  (`num`))";

// This table has no primary key: identical rows may repeat, and a single row cannot be addressed
// by key as Table::post() does for an edit. song_played is text of up to 80 characters here, but a
// whole number in sessions.
const char* const kCreateKeyPecksTable =
    "CREATE TABLE `key_pecks` ("
    "`bird_ID` char(16) default '0',"
    "`key_pecked` tinyint(4) default '0',"
    "`song_played` char(80) default '',"
    "`date` date NOT NULL default '2000-01-01',"
    "`time` time NOT NULL default '00:00:00')";

const char* const kCreateNidaqTable =
    "CREATE TABLE `nidaq`("
    "`recnum` int(11) NOT NULL auto_increment,"
    "`device_ID` tinyint(4) default '0',"
    "`port` tinyint(4) default '0',"
    "`line` tinyint(4) default '0',"
    "PRIMARY KEY  (`recnum`))";

// The four backslashes in m_sTempFilePath become two in the C++ string and one in the stored
// value, which ends in a backslash: c:\TIRRA\tmpSound\. The last pair matters most, because a
// single backslash before the closing quote would escape that quote and the SQL literal would run
// on. The number in int(20) is a display width, not a range; these columns hold the same 32-bit
// values as int(11).
const char* const kCreateChannelsTable =
    "CREATE TABLE `channels` ("
    "`chan` int(11) NOT NULL auto_increment,"
    "`id` varchar(100) NOT NULL default '',"
    "`m_sTempFilePath` varchar(100) NOT NULL default 'c:\\\\TIRRA\\\\tmpSound\\\\',"
    "`morning_session_start` smallint(6) NOT NULL default '900',"
    "`morning_session_end` smallint(6) NOT NULL default '1600',"
    "`afternoon_session_start` smallint(6) NOT NULL default '1700',"
    "`afternoon_session_end` smallint(6) NOT NULL default '2000',"
    "`lights_on` smallint(6) NOT NULL default '9',"
    "`lights_off` smallint(6) NOT NULL default '21',"
    "`stop_training_at_night` tinyint(4) NOT NULL default '0',"
    "`direct_recording_epochs` smallint(6) NOT NULL default '30',"
    "`interval_between_playbacks` smallint(6) NOT NULL default '20',"
    "`NIDAQ_exists` tinyint(4) NOT NULL default '0',"
    "`keep_track_of_keypecks` tinyint(4) NOT NULL default '1',"
    "`two_soundlists` tinyint(4) NOT NULL default '0',"
    "`self_feedback` tinyint(4) NOT NULL default '0',"
    "`randomly_select_sounds1` tinyint(4) NOT NULL default '0',"
    "`randomly_select_sounds2` tinyint(4) NOT NULL default '0',"
    "`auto_Scroll_sounds1` tinyint(4) NOT NULL default '0',"
    "`auto_Scroll_sounds2` tinyint(4) NOT NULL default '0',"
    "`mute_playbacks` tinyint(4) NOT NULL default '0',"
    "`lock_playbacks` tinyint(4) NOT NULL default '0',"
    "`lock_sessions` tinyint(4) NOT NULL default '0',"
    "`let_go_of_key` tinyint(4) NOT NULL default '1',"
    "`m_lPrebufferSamples` int(11) NOT NULL default '300',"
    "`m_fPeakGain` float NOT NULL default '30',"
    "`m_lBirdState` int(11) NOT NULL default '0',"
    "`m_lPeakThreshold` int(11) NOT NULL default '10000',"
    "`m_lPeakRecordDuration` int(11) NOT NULL default '1000',"
    "`m_lMonitorDisplay` int(11) NOT NULL default '3',"
    "`m_lRecordingDisplay` int(11) NOT NULL default '3',"
    "`m_lRecordingCutoffMS` int(11) NOT NULL default '30000',"
    "`m_lPeakComparator` int(11) NOT NULL default '1000',"
    "`m_lPeakHP_Filter` int(11) NOT NULL default '1',"
    "`m_lPeakTrigger` int(11) NOT NULL default '0',"
    "`m_lIOM_InputFormatIDX` int(20) NOT NULL default '0',"
    "`m_lIOM_InputChannel` int(20) NOT NULL default '0',"
    "`m_lIOM_InputPan` int(20) NOT NULL default '0',"
    "`m_fIOM_InputScaler` float NOT NULL default '1.0',"
    "`m_lIOM_InputGain` int(11) NOT NULL default '30',"
    "`m_lIOM_OutputFormatIDX` int(20) NOT NULL default '0',"
    "`m_lIOM_OutputChannel` int(20) NOT NULL default '0',"
    "`m_lIOM_OutputPan` int(11) NOT NULL default '0',"
    "`m_lIOM_OutputGain` int(11) NOT NULL default '0',"
    "`m_sWaveFile` varchar(100) NOT NULL default '',"
    "`m_sMasterID` varchar(100) NOT NULL default '0',"
    "`m_sIOM_InputModuleID` varchar(100) NOT NULL default '0',"
    "`m_sIOM_InputDeviceID` varchar(100) NOT NULL default '0',"
    "`m_sIOM_OutputModuleID` varchar(100) NOT NULL default '0',"
    "`m_sIOM_OutputDeviceID` varchar(100) NOT NULL default '0',"
    "PRIMARY KEY  (`chan`))";

// The key is the bird's name, not a counter, so each row needs its own name; two rows left at the
// default '' collide. A server in strict mode with NO_ZERO_DATE refuses the zero dates used as
// defaults, so this statement depends on the session's SQL mode; Connection::Connect() calls
// allowZeroDates() after the login.
const char* const kCreateAnimalsTable =
    "CREATE TABLE  `animals` ("
    "`bird_name` char(10) NOT NULL default '',"
    "`sex` char(1) NOT NULL default 'M',"
    "`hatched` date NOT NULL default '0000-00-00',"
    "`weight` float NOT NULL default '0',"
    "`location` smallint(6) NOT NULL default '0',"
    "`procedure1` char(12) NOT NULL default 'isolation',"
    "`proc1_date` datetime NOT NULL default '0000-00-00 00:00:00',"
    "`procedure2` char(12) NOT NULL default 'surgery',"
    "`proc2_date` datetime NOT NULL default '0000-00-00 00:00:00',"
    "`procedure3` char(12) NOT NULL default 'finish',"
    "`proc3_date` datetime NOT NULL default '0000-00-00 00:00:00',"
    "`training` datetime NOT NULL default '0000-00-00 00:00:00',"
    "`model` char(12) NOT NULL default '',"
    "`quota` smallint(6) NOT NULL default '0',"
    "`audio` char(16) NOT NULL default '',"
    "`attributes` char(12) NOT NULL default '',"
    "`photoperiod` char(12) NOT NULL default '',"
    "`details` char(80) NOT NULL default '',"
    "PRIMARY KEY  (`bird_name`))";

// The defaults matter more here than in the other tables: createSessionsTable() inserts rows
// without naming a column, so a new session is exactly what stands below, for example enabled 0,
// quota 10, gap 2 and odds 0.1.
const char* const kCreateSessionsTable =
    "CREATE TABLE `sessions` ("
    "`session_ID` int(11) NOT NULL auto_increment,"
    "`sound_folder` varchar(100) NOT NULL default 'c:\\\\tirra',"
    "`quota` int(11) NOT NULL default '10',"
    "`gap` float NOT NULL default '2',"
    "`random_switch` tinyint(4) NOT NULL default '0',"
    "`auto_scroll` tinyint(4) NOT NULL default '0',"
    "`locked` tinyint(4) NOT NULL default '0',"
    "`random_onset` tinyint(4) NOT NULL default '0',"
    "`enabled` tinyint(4) NOT NULL default '0',"
    "`state` tinyint(4) NOT NULL default '0',"
    "`start_hour` int(11) NOT NULL default '0',"
    "`start_min` int(11) NOT NULL default '0',"
    "`end_hour` int(11) NOT NULL default '0',"
    "`end_min` int(11) NOT NULL default '0',"
    "`random_onset_delay` int(11) NOT NULL default '0',"
    "`playback_list` smallint(6) NOT NULL default '0',"
    "`enable_quota` tinyint(4) NOT NULL default '0',"
    "`song_played` int(11) NOT NULL default '0',"
    "`song_index` int(11) NOT NULL default '0',"
    "`gap_timer` int(11) NOT NULL default '0',"
    "`operant` int(11) NOT NULL default '0',"
    "`odds` float NOT NULL default '0.1',"
    "PRIMARY KEY  (`session_ID`));";

// Two texts report the missing NIDAQ table because the consequence differs: this one says that
// keys get default values, kNidaqMissingNoPecks that key pecks are not registered.
const char* const kNidaqMissingKeyDefaults =
    "could not find NIDAQ table, keys will be assigned with default values";
const char* const kSettingsMissing = "could not find setting table, recorder will start using default values";
const char* const kNidaqMissingNoPecks = "could not find NIDAQ table. Key pecks wont register";
const char* const kKeyPecksMissing = "could not find key-pecks table. Training records wont register";

// ---------------------------------------------------------------- marker file

QString MarkerFile::localFile() { return tirra::localPath(kStoredPath); }

// Leaves an empty marker file open in file_, where it stays open until remove() or the next
// recreate() closes it. Throws StationError when the file cannot be created.
void MarkerFile::recreate() {
  // Closed first because QFile must not be given a name while it is open, and because Windows does
  // not delete a file that this process holds open.
  file_.close();
  const QString path = localFile();
  QFile::remove(path);
  // The results of the removal and of mkpath() are not looked at: a file that was not there is no
  // error, and a folder that could not be made shows up as the failed open() below.
  QDir().mkpath(QFileInfo(path).absolutePath());
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate))
    throw StationError(QStringLiteral("cannot create %1: %2").arg(path, file_.errorString()));
}

// May be called when there is no marker: closing a closed QFile and removing a missing file do no
// harm.
void MarkerFile::remove() {
  file_.close();
  QFile::remove(localFile());
}

// ---------------------------------------------------------------- tables

bool tableExists(Query& q, const QString& name) {
  // Lists the tables of the current database only, so the answer changes with
  // Connection::setDatabase(). The query's earlier rows are replaced, so a caller must not still
  // be reading them from q.
  q.open(QStringLiteral("SHOW TABLES;"));
  q.first();
  for (int i = 0; i < q.recordCount(); ++i, q.next()) {
    if (q.firstColumn() == name) return true;  // exact, case counts
  }
  return false;
}

// The first rows of each table go in with one statement, and each cursor reads its table
// once after them: a server across the network costs a round trip per statement.

void createSettingsTable(Table& current, Command& cmd) {
  // The order counts: the cursor lets go of what it held, the table is made, and only then can
  // open() read its columns.
  current.close();
  cmd.execute(kCreateSettingsTable);
  current.open();
  // Thirteen bird rows, num 1..13: bird j carries its number and the folders of channel
  // j - 1 (rows 1 and 2 those of channel 0).
  QVector<QVariantList> rows;
  for (int j = 0; j < 13; ++j) {
    // Bird 0 would give -1, so it is held at 0: birds 0 and 1 both get in0 and out0, bird 2 gets
    // in1 and out1, and bird 12 gets in11 and out11.
    const QString folder = QString::number(std::max(j - 1, 0));
    // The values stand in the order of the column names passed to appendRows(); change both
    // together. They are bound as parameters, not parsed as SQL, so the folders need only the C++
    // doubling of the backslash, unlike the defaults in the CREATE text. The quota of 10 replaces
    // the column's default of 1.
    rows << QVariantList{QString::number(j), "2010-01-02", "2010-02-02", "2010-03-02", 10, "441", "44", "2",
                         "500", "50", "c:\\tirra\\in" + folder, "c:\\tirra\\out" + folder};
  }
  current.appendRows({"bird_ID", "hatching_date", "start_training", "stop_training", "quota", "FFT_window",
                      "advance_window", "frequency_range", "hp_big", "hp_small", "input_folder",
                      "output_folder_sound"},
                     rows);
  // appendRows() leaves the last row current, here bird 12; this puts the cursor back on bird 0.
  current.first();
}

// The table starts empty, with its cursor open.
void createKeyPecksTable(Table& keypeckTable, Command& cmd) {
  keypeckTable.close();
  cmd.execute(kCreateKeyPecksTable);
  keypeckTable.open();
}

void createNidaqTable(Table& NIDAQ, Command& cmd, MarkerFile& marker) {
  NIDAQ.close();
  // Done before the CREATE, so when the marker cannot be written the exception leaves the database
  // without a nidaq table, and the cursor closed.
  marker.recreate();
  cmd.execute(kCreateNidaqTable);
  NIDAQ.open();
  // Forty slots on device 1, port 0, lines 0..7 in turn.
  QVector<QVariantList> rows;
  for (int j = 0; j < 40; ++j) rows << QVariantList{1, 0, j % 8};
  NIDAQ.appendRows({"device_ID", "port", "line"}, rows);
  NIDAQ.first();
}

void createChannelsTable(Table& channels, Command& cmd) {
  cmd.execute(kCreateChannelsTable);
  channels.open();
  // Channels a..j; the last one stays current.
  QVector<QVariantList> rows;
  // Both ends count, which makes ten rows. Only the id is given; everything else about a channel
  // comes from the defaults in kCreateChannelsTable.
  for (char id = 'a'; id <= 'j'; ++id) rows << QVariantList{QString(QChar(id))};
  channels.appendRows({"id"}, rows);
}

// Takes no cursor and adds no rows; q is used just for the check.
void createAnimalsTable(Query& q, Command& cmd) {
  if (tableExists(q, "animals")) return;
  cmd.execute(kCreateAnimalsTable);
}

void createSessionsTable(Table& sessions, Query& q, Command& cmd, MarkerFile& marker) {
  // Stands before the check, so the marker goes even when the sessions table is already there.
  marker.remove();
  // On this path the cursor is left as it was; a caller that needs it open must open it itself.
  if (tableExists(q, "sessions")) return;
  cmd.execute(kCreateSessionsTable);
  sessions.open();
  // The vector holds twenty empty value lists, and with no columns named each one still becomes a
  // row. Session s is therefore at record number s + 1 in the fresh table.
  sessions.appendRows({}, QVector<QVariantList>(20));  // session_ID 1..20 for sessions 0..19
  sessions.first();
}

}  // namespace tirra::db
