#pragma once
// The morning report for a person or a lab script, without a window:
//
//   tirra-recorder --report [--date YYYY-MM-DD] [--csv] [--station NAME]
//
// reads the database the station's properties file names and the channels' stage-1
// folders, and prints what each channel did on the day (today on the station's clock
// unless --date names another): plain text, or CSV with --csv (records/data/morning_report.h).
// The conditions are this machine's, or those of the station --station names (a shared
// database keeps every station's).
#include <QStringList>
#include <iosfwd>

namespace tirra::records {

// True when the program's arguments ask for the report.
bool wantsReport(int argc, char** argv);
// Runs the report from the program's arguments (the program name first). Returns the
// exit code: 0 when printed; 1 with a message on err for bad arguments, a server that
// cannot be reached or a statement that fails; the properties file's own codes (2: no
// file, 4: a name missing) as the station's start uses them.
int runReport(const QStringList& args, std::ostream& out, std::ostream& err);

}  // namespace tirra::records
