/*
 * Runs the key-peck export from the command line. wantsPeckExport only looks for the option;
 * runPeckExport then turns the arguments into a file name and a selection, takes the login from
 * the station's properties file and hands all three to exportPecks. The arguments are checked in
 * full before that file is read, and the errors caught become a message on err and an exit code.
 */
#include "records/data/export_command.h"

#include <cstring>
#include <ostream>

#include "persistence/config.h"
#include "platform/paths.h"
#include "platform/station_error.h"
#include "records/data/peck_export.h"

namespace tirra::records {

namespace {

const char* const kOption = "--export-pecks";
const char* const kUsage =
    "usage: tirra-recorder --export-pecks FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--bird NAME]";

struct Arguments {
  QString file;
  PeckSelection sel;
};

// Reads the arguments after the program name; throws StationError on a bad one.
Arguments parse(const QStringList& args) {
  Arguments a;
  auto date = [](const QString& option, const QString& text) {
    const QDate d = QDate::fromString(text, "yyyy-MM-dd");
    if (!d.isValid()) throw StationError(QString("%1 wants a date as YYYY-MM-DD, not '%2'").arg(option, text));
    return d;
  };
  // Starts at 1 to pass over the program name. Options may come in any order, and a repeated one
  // replaces its earlier value.
  for (int i = 1; i < args.size(); ++i) {
    const QString& opt = args[i];
    const bool takesValue = opt == kOption || opt == "--from" || opt == "--to" || opt == "--bird";
    if (!takesValue) throw StationError(QString("unknown argument '%1'").arg(opt));
    if (i + 1 >= args.size()) throw StationError(QString("%1 wants a value").arg(opt));
    const QString value = args[++i];
    if (opt == kOption)
      a.file = value;
    else if (opt == "--from")
      a.sel.from = date(opt, value);
    else if (opt == "--to")
      a.sel.to = date(opt, value);
    else
      a.sel.bird = value;
  }
  if (a.file.isEmpty()) throw StationError(QString("%1 wants the file to write").arg(kOption));
  // A date left out stays invalid, so the order is checked only when both are given. Equal dates
  // pass.
  if (a.sel.from.isValid() && a.sel.to.isValid() && a.sel.from > a.sel.to)
    throw StationError("--from is later than --to: no day is left to export");
  return a;
}

}  // namespace

bool wantsPeckExport(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], kOption) == 0) return true;
  return false;
}

int runPeckExport(const QStringList& args, std::ostream& out, std::ostream& err) {
  Arguments a;
  try {
    a = parse(args);
  } catch (const StationError& e) {
    err << "tirra-recorder: " << e.what() << "\n" << kUsage << std::endl;
    return 1;
  }
  try {
    const tirra::db::ServerLogin login = tirra::db::ServerLogin::fromProperties(tirra::localPath(Config::kStationFile));
    const int rows = exportPecks(login, a.file, a.sel);
    out << rows << " key-peck rows written to " << a.file.toLocal8Bit().constData() << std::endl;
    return 0;
  } catch (const ConfigError& e) {
    err << "tirra-recorder: ";
    // An empty what() would print the bare program name, so a fixed text takes its place.
    if (*e.what())
      err << e.what();
    else
      err << "the properties file lacks schema, username or password";
    err << std::endl;
    // The error's own code goes back here, where the handler below returns a plain 1.
    return e.exitCode;
  } catch (const std::exception& e) {
    err << "tirra-recorder: " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace tirra::records
