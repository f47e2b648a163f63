/*
 * Answers the --report command line. wantsReport looks through the raw arguments; runReport then
 * parses them, reads the login from the properties file, connects, and has the report read before
 * any of it is printed. Report text goes only to out and messages only to err, so a script can
 * redirect out and judge success by the exit code.
 */
#include "records/data/report_command.h"

#include <cstring>
#include <ostream>

#include "persistence/config.h"
#include "persistence/station_property.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/station_error.h"
#include "platform/station_name.h"
#include "records/data/morning_report.h"

namespace tirra::records {

namespace {

const char* const kReportOption = "--report";
const char* const kReportUsage = "usage: tirra-recorder --report [--date YYYY-MM-DD] [--csv] [--station NAME]";

struct ReportArguments {
  QDate day;
  bool csv = false;
  // An invalid day likewise means --date was not given; runReport fills both gaps after parsing.
  QString station;  // empty: the station's own name
};

// Reads the arguments after the program name; throws StationError on a bad one.
ReportArguments parseReportArguments(const QStringList& args) {
  ReportArguments a;
  for (int i = 1; i < args.size(); ++i) {
    const QString& opt = args[i];
    if (opt == kReportOption) continue;
    if (opt == "--csv") {
      a.csv = true;
      continue;
    }
    if (opt != "--date" && opt != "--station") throw StationError(QString("unknown argument '%1'").arg(opt));
    if (i + 1 >= args.size()) throw StationError(QString("%1 wants a value").arg(opt));
    // The value is taken unseen and skipped by the loop, so in "--date --csv" the text "--csv"
    // becomes the date and is refused below.
    const QString value = args[++i];
    if (opt == "--date") {
      // Impossible days fail as well as bad formats: 2026-02-30 gives an invalid QDate.
      a.day = QDate::fromString(value, "yyyy-MM-dd");
      if (!a.day.isValid())
        throw StationError(QString("--date wants a day as YYYY-MM-DD, such as 2026-03-02, not '%1'").arg(value));
    } else {
      a.station = value.trimmed();
      if (a.station.isEmpty()) throw StationError("--station wants a name");
    }
  }
  return a;
}

}  // namespace

// Compares whole arguments of plain argv, so it needs no Qt application object; argv[0], the
// program name, is skipped.
bool wantsReport(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], kReportOption) == 0) return true;
  return false;
}

int runReport(const QStringList& args, std::ostream& out, std::ostream& err) {
  ReportArguments a;
  try {
    a = parseReportArguments(args);
  } catch (const StationError& e) {
    err << "tirra-recorder: " << e.what() << "\n" << kReportUsage << std::endl;
    return 1;
  }
  try {
    const tirra::db::ServerLogin login = tirra::db::ServerLogin::fromProperties(tirra::localPath(Config::kStationFile));
    if (!a.day.isValid()) a.day = tirra::today();
    // Runs even when --station is given, and has to come before stationName() is asked for the
    // default.
    tirra::db::takeStationName(tirra::localPath(Config::kStationFile));
    if (a.station.isEmpty()) a.station = tirra::stationName();
    tirra::db::Connection conn;
    login.applyTo(conn);
    QString why;
    // An unreachable server is reported by the return value, not an exception, which lets the
    // message name the database.
    if (conn.tryConnect(&why) != tirra::db::Reach::Connected) {
      err << "tirra-recorder: cannot reach the database " << login.database.toLocal8Bit().constData() << ": "
          << why.toLocal8Bit().constData() << std::endl;
      return 1;
    }
    const MorningReport report = readMorningReport(conn, a.day, a.station);
    if (a.csv)
      out << reportCsv(report).constData();
    else
      out << reportText(report).toUtf8().constData();
    out.flush();
    return 0;
  } catch (const ConfigError& e) {
    // Handled apart from other exceptions because the exit code comes from the error itself; an
    // empty what() gets a text of its own.
    err << "tirra-recorder: ";
    if (*e.what())
      err << e.what();
    else
      err << "the properties file lacks schema, username or password";
    err << std::endl;
    return e.exitCode;
  } catch (const std::exception& e) {
    err << "tirra-recorder: " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace tirra::records
