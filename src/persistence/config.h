#pragma once
// The properties file reader. A file such as
//
//   # the station's database
//   schema = tirra
//   username = lab
//   password = "secret word"
//   base = c:\data
//   songs = %base%\songs
//   g = (
//   inner = only visible inside g
//   )
//
// is read into nested groups of name/value pairs. Text is 8-bit and is not converted.
// Rules worth knowing:
//  - lines longer than 1023 characters are read as several pieces, each its own line;
//  - the name is what stands before "=" less the one character just before it (the
//    format puts a blank there), so "schema=tirra" defines "schem";
//  - names and values are trimmed, and one double quote is removed at each end;
//  - "#" first on a line makes a comment; a line holding ")" closes the current group
//    and never defines anything;
//  - %name% in a value is replaced by the value of an earlier name.
// Whatever the file holds, reading it ends soon and takes bounded memory: see the limits
// below.
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// Why the properties could not give what the station needs. The program turns it into
// its exit code, and writes the message (when there is one) to standard error.
class ConfigError : public std::runtime_error {
 public:
  static constexpr int kFileMissing = 2;  // the file cannot be opened
  static constexpr int kKeyMissing = 4;   // a name the station needs is not defined (no message)
  static constexpr int kBadValue = 5;     // a value the station cannot use (the message says which)
  ConfigError(int exitCode, const std::string& message) : std::runtime_error(message), exitCode(exitCode) {}
  const int exitCode;
};

class Config {
 public:
  // Where the station (and its command-line forms) learn how to reach the database.
  static constexpr const char* kStationFile = "c:/tirra/db.properties";

  // An empty group.
  Config();
  // Reads the file; when it cannot be opened (or is no plain file: a folder, a device, a
  // pipe), throws ConfigError kFileMissing with the message "cannot open input file
  // '<path>'". A file longer than kMaxFileSize throws kFileMissing as well, with the
  // message "input file '<path>' is longer than 1048576 bytes".
  explicit Config(const std::string& path);
  ~Config();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // Reads properties text (as the file would hold it) into a new top-level group.
  static std::unique_ptr<Config> fromText(const std::string& text);

  // The value stored under name at the top level; throws ConfigError kKeyMissing (no
  // message) when there is none.
  std::string valueOf(const std::string& name) const;
  // The same look-up without raising.
  std::optional<std::string> find(const std::string& name) const;
  bool has(const std::string& name) const { return pairs.count(name) != 0; }

  // Reads one line (or piece of a line) as the file reader does, line break included.
  void parseLine(const std::string& line);

  // The building blocks of a line, exposed for tests.
  static std::string trim(std::string text);
  // Name and value of a definition line.
  static std::pair<std::string, std::string> split(const std::string& line);

  // Guards against a value that refers to itself (a name whose value holds %name%):
  // expansion in one group stops after this many passes, or once the value has grown
  // past the length below, and the value keeps what it has by then.
  static constexpr int kMaxPassesPerGroup = 1000;
  static constexpr std::size_t kMaxExpandedLength = 64 * 1024;
  // Lines are read in pieces of at most this many characters.
  static constexpr std::size_t kPieceLength = 1023;
  // A properties file holds a few lines: a longer one is refused, not read.
  static constexpr std::size_t kMaxFileSize = 1024 * 1024;
  // Groups nest this deep at most; a group opened deeper is not made: its lines go to
  // the deepest group, and its ")" closes it all the same.
  static constexpr std::size_t kMaxGroupDepth = 64;
  // What expanding references may cost one read, in all: characters searched, and
  // characters of expanded values kept. Once either is spent, later references stay as
  // written (a file needs that much only when its references feed on each other).
  static constexpr std::size_t kMaxExpansionWork = 8 * 1024 * 1024;
  static constexpr std::size_t kMaxExpandedTotal = 8 * 1024 * 1024;

  std::map<std::string, std::string> pairs;
  std::map<std::string, std::unique_ptr<Config>> subgroups;
  // While reading: the current group first, this top-level group last. A group opened
  // past kMaxGroupDepth appears again as the group that holds it.
  std::list<Config*> openGroups;

 private:
  void readAll(const std::string& text);
  std::string expand(std::string value);

  std::size_t expansionWorkLeft_ = kMaxExpansionWork;
  std::size_t expandedLeft_ = kMaxExpandedTotal;
};
