#pragma once
// The key-peck export for lab scripts, without a window:
//
//   tirra-recorder --export-pecks FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--bird NAME]
//
// reads the database the station's properties file names and writes FILE as " To Excel"
// writes "all rows", oldest first, only the rows the filters keep.
#include <QStringList>
#include <iosfwd>

namespace tirra::records {

// True when the program's arguments ask for the export.
bool wantsPeckExport(int argc, char** argv);
// Runs the export from the program's arguments (the program name first). Returns the
// exit code: 0 on success; 1 with a message on err for bad arguments, a server that
// cannot be reached or a file that cannot be written; the properties file's own codes
// (2: no file, 4: a name missing) as the station's start uses them.
int runPeckExport(const QStringList& args, std::ostream& out, std::ostream& err);

}  // namespace tirra::records
