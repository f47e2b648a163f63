// The properties reader: how lines become names and values, groups, references, and the
// two failures that end the program.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/stat.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "persistence/config.h"

namespace {

// Feeds small property texts and files to Config and checks the tree of groups that comes out. A
// table of one-rule cases covers the top level; separate tests cover nested groups, references
// between names, trimming, errors and size bounds. Text passes line by line: a line opens or
// closes a group, or defines a name in the innermost open group, with references replaced by
// values already known there or in the enclosing groups. Config::fromText and the constructor
// taking a path are expected to treat the same lines alike.
struct ReadCase {
  const char* label;
  std::string text;
  std::map<std::string, std::string> expected;  // the top level holds exactly these
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Sits at 1500 characters: "long = " and 1493 x.
std::string longLine() { return "long = " + repeat('x', 1493) + "\n"; }

// The name ends one character before the equals sign, so "schema=" gives "schem" and "ab=" gives
// "a". A definition needs three characters, line break included: "ab" with a break defines a name,
// without one it does not. A closing parenthesis inside a value closes the open group and the
// value is dropped, which is why c lands at the top level after "b = (x)". The long line is cut
// after 1023 characters: 7 for "long = " and 1016 x. The remaining 477 x have no equals sign and
// become a name with an empty value.
const std::vector<ReadCase> kReadCases = {
    {"BlankOnEachSideOfEquals", "schema = tirra\n", {{"schema", "tirra"}}},
    {"NoBlankBeforeEqualsLosesLastCharacterOfName", "schema=tirra\n", {{"schem", "tirra"}}},
    {"QuotedValueLosesOneQuoteAtEachEnd", "password = \"x y\"\n", {{"password", "x y"}}},
    {"OnlyOneQuoteRemovedAtEachEnd", "password = \"\"x\"\"\n", {{"password", "\"x\""}}},
    {"CrLfLineEnds", "schema = tirra\r\nusername = lab\r\n", {{"schema", "tirra"}, {"username", "lab"}}},
    {"BlanksAndTabsTrimmed", "\t username  =  lab \t\n", {{"username", "lab"}}},
    {"EmptyValueKeepsTheLineBreak", "password =\nschema = t\n", {{"password", "\n"}, {"schema", "t"}}},
    {"EmptyValueKeepsTheLineBreakOfCrLf", "password =\r\n", {{"password", "\n"}}},
    {"EmptyValueOnLastLineWithoutBreak", "schema = t\npassword =", {{"schema", "t"}, {"password", ""}}},
    {"LineWithoutEqualsIsANameWithEmptyValue", "lonely\n", {{"lonely", ""}}},
    {"EqualsFirstGivesEmptyName", "=x\n", {{"", "x"}}},
    {"EqualsSecondGivesEmptyName", "a=x\n", {{"", "x"}}},
    {"EqualsThirdKeepsOneCharacterName", "ab=x\n", {{"a", "x"}}},
    {"HashFirstIsAComment", "# schema = t\n#x\n", {}},
    {"HashElsewhereIsText", "x = a#b\n", {{"x", "a#b"}}},
    {"LineBreakCountsTowardsTheThreeCharacters", "a\nab\n\n", {{"ab", ""}}},
    {"LastLineOfTwoCharactersWithoutBreakDefinesNothing", "ab", {}},
    {"LaterDefinitionOverwrites", "a = 1\na = 2\n", {{"a", "2"}}},
    {"ValueWithParenthesisIsNotStored", "b = (x)\nc = 2\n", {{"c", "2"}}},
    {"GroupPairsInvisibleAtTopLevel", "g = (\ninner = 1\n)\nouter = 2\n", {{"outer", "2"}}},
    {"ParenthesisInValueClosesTheGroup", "g = (\na = 1\nb = (x)\nc = 2\n", {{"c", "2"}}},
    {"CloseWithoutOpenGroupIsIgnored", ")\nschema = t\n", {{"schema", "t"}}},
    {"SecondCloseAfterGroupIsIgnored", "g = (\n)\n)\nx = 1\n", {{"x", "1"}}},
    {"ReferenceToEarlierName", "base = c:\\data\nsongs = %base%\\x\n",
     {{"base", "c:\\data"}, {"songs", "c:\\data\\x"}}},
    {"UnknownReferenceStays", "x = %nope%/y\n", {{"x", "%nope%/y"}}},
    {"ReferenceToLaterNameStays", "a = %b%\nb = 1\n", {{"a", "%b%"}, {"b", "1"}}},
    {"RepeatedReferenceNeedsSeveralPasses", "a = 1\nv = %a%%a%%a%\n", {{"a", "1"}, {"v", "111"}}},
    {"ReferenceThroughAnotherReference", "a = 1\nb = %a%2\nc = %b%3\n", {{"a", "1"}, {"b", "12"}, {"c", "123"}}},
    {"LongLineIsReadAsTwoPieces", longLine(), {{"long", repeat('x', 1016)}, {repeat('x', 477), ""}}},
};

// GoogleTest finds this overload through the type's namespace and prints the label on a failure
// instead of the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class ConfigRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ConfigRead, TopLevelHoldsExactlyTheExpectedPairs) {
  const ReadCase& c = GetParam();
  const auto config = Config::fromText(c.text);
  // Comparing the whole map also catches names that should not have been defined, which the
  // lookups below would miss.
  EXPECT_EQ(config->pairs, c.expected);
  for (const auto& [name, value] : c.expected) {
    ASSERT_TRUE(config->find(name).has_value()) << name;
    EXPECT_EQ(config->valueOf(name), value);
  }
}

// The label becomes part of the test's name, so labels must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ConfigRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ConfigGroups, PairsGoToTheOpenGroupAndReferencesSeeEnclosingGroups) {
  const auto config = Config::fromText(
      "root = r\n"
      "g = (\n"
      "sub = s\n"
      "v = %root%-%sub%\n"
      "h = (\n"
      "deep = %sub%%root%\n"
      ")\n"
      "after = 1\n"
      ")\n"
      "top = %sub%\n");
  ASSERT_EQ(config->subgroups.count("g"), 1u);
  const Config& g = *config->subgroups.at("g");
  // The name after is defined once h has closed, so it must land in g again and not in h or at the
  // top.
  EXPECT_EQ(g.pairs, (std::map<std::string, std::string>{{"sub", "s"}, {"v", "r-s"}, {"after", "1"}}));
  ASSERT_EQ(g.subgroups.count("h"), 1u);
  // deep takes sub from g and root from the top level, two levels out, which gives "s" followed by
  // "r".
  EXPECT_EQ(g.subgroups.at("h")->pairs, (std::map<std::string, std::string>{{"deep", "sr"}}));
  // Back at the top level the group's names are out of reach.
  EXPECT_EQ(config->pairs, (std::map<std::string, std::string>{{"root", "r"}, {"top", "%sub%"}}));
  EXPECT_FALSE(config->has("sub"));
  // The top level counts as an open group itself, so one entry is left when g and h are closed.
  EXPECT_EQ(config->openGroups.size(), 1u);
}

// The second g starts empty: a is gone rather than merged with b.
TEST(ConfigGroups, ReopenedGroupReplacesTheEarlierOne) {
  const auto config = Config::fromText("g = (\na = 1\n)\ng = (\nb = 2\n)\n");
  ASSERT_EQ(config->subgroups.count("g"), 1u);
  EXPECT_EQ(config->subgroups.at("g")->pairs, (std::map<std::string, std::string>{{"b", "2"}}));
}

// A value that refers to itself would be expanded for ever; the reader stops.
TEST(ConfigReferences, SelfReferenceWithoutGrowthStops) {
  // Replacing %a% by the value of a gives %a% again, so the text never changes and only a stop
  // rule ends the loop. The line for c shows that reading goes on afterwards.
  const auto config = Config::fromText("a = %a%\nb = %a%\nc = 1\n");
  EXPECT_EQ(config->valueOf("b"), "%a%");
  EXPECT_EQ(config->valueOf("c"), "1");
}

TEST(ConfigReferences, GrowingSelfReferenceStopsAfterTheLastPass) {
  const auto config = Config::fromText("a = x%a%\nb = %a%\n");
  const std::string b = config->valueOf("b");
  // Each pass turns %a% into x%a% and so adds one x; the count of x is therefore the number of
  // passes made.
  EXPECT_EQ(b, repeat('x', Config::kMaxPassesPerGroup) + "%a%");
}

TEST(ConfigReferences, FastGrowingSelfReferenceStopsAtTheLengthBound) {
  // The line for big stays below 1023 characters, so it is read in one piece. Each replacement of
  // %big% then adds 1000 characters, and the length bound is reached long before the text could
  // settle.
  const auto config = Config::fromText("big = " + repeat('y', 1000) + "%big%\nv = %big%\nw = done\n");
  const std::string v = config->valueOf("v");
  EXPECT_GT(v.size(), Config::kMaxExpandedLength);
  // The last replacement may carry the value past the bound, but by no more than one copy of big:
  // 1000 y and the 5 characters of %big%.
  EXPECT_LE(v.size(), Config::kMaxExpandedLength + 1005);
  EXPECT_EQ(v.substr(v.size() - 5), "%big%");
  EXPECT_EQ(config->valueOf("w"), "done");
}

// Blanks and line ends go first, then one quote at each end, as long as a character remains. Two
// quotes alone therefore leave one quote, and a single blank or line break stays as it is.
TEST(ConfigTrim, NeverShortensBelowOneCharacter) {
  EXPECT_EQ(Config::trim(""), "");
  EXPECT_EQ(Config::trim(" "), " ");
  EXPECT_EQ(Config::trim("\n"), "\n");
  EXPECT_EQ(Config::trim("\""), "\"");
  EXPECT_EQ(Config::trim("\"\""), "\"");
  EXPECT_EQ(Config::trim("  \"a\"  \r\n"), "a");
  // Leading line breaks are not trimmed, only blanks and tabs.
  EXPECT_EQ(Config::trim("\na"), "\na");
}

TEST(ConfigFile, ReadsAFileWithCrLfAndPieces) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("db.properties").toStdString();
  {
    // The stream lives in its own block, so it is closed and its buffer written before Config
    // opens the file.
    std::ofstream out(path, std::ios::binary);
    out << "# station\r\nschema = tirra\r\nusername = lab\r\npassword = \"p w\"\r\n" << longLine();
  }
  Config config(path);
  EXPECT_EQ(config.valueOf("schema"), "tirra");
  EXPECT_EQ(config.valueOf("username"), "lab");
  EXPECT_EQ(config.valueOf("password"), "p w");
  EXPECT_EQ(config.valueOf("long"), repeat('x', 1016));
  // find answers an unknown name with an empty result, whereas valueOf raises a ConfigError with
  // exit code 4.
  EXPECT_FALSE(config.find("host").has_value());
}

// What the reader raises when the station cannot have its properties; the program turns
// it into exit code and standard-error line (shown end to end by the program's tests).
struct ConfigFailure {
  const char* label;
  // Receives the temporary folder and must raise a ConfigError; returning normally counts as a
  // failure.
  std::function<void(const std::string& folder)> read;
  int exitCode;
  std::string message;  // "{path}" stands for the path read
};

TEST(ConfigErrors, MissingFileFolderAndNamesCarryTheirCodeAndMessage) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  // Exit code 2 goes with a path that cannot be opened and names it in the message; 4 goes with a
  // name not found at the top level and has an empty message. In the third case the lost last
  // character leaves "schem", so schema is not found.
  const std::vector<ConfigFailure> cases = {
      {"missing file", [](const std::string& f) { Config c(f + "/missing/db.properties"); }, 2,
       "cannot open input file '" + folder + "/missing/db.properties'"},
      {"folder instead of a file", [](const std::string& f) { Config c(f); }, 2,
       "cannot open input file '" + folder + "'"},
      {"name without its blank before =",
       [](const std::string&) { Config::fromText("schema=tirra\nusername = u\npassword = p\n")->valueOf("schema"); },
       4, ""},
      {"name inside a group is missing at the top",
       [](const std::string&) { Config::fromText("g = (\npassword = p\n)\n")->valueOf("password"); }, 4, ""},
  };
  for (const auto& c : cases) {
    try {
      c.read(folder);
      // Without this line a read that raises nothing would pass unnoticed.
      ADD_FAILURE() << c.label << ": nothing raised";
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.exitCode, c.exitCode) << c.label;
      EXPECT_EQ(std::string(e.what()), c.message) << c.label;
    }
  }
}

// Whatever a file holds, the reader ends soon and keeps little: deep groups, references
// that feed on each other, files that are too long or are no file at all.
TEST(ConfigBounds, DeepGroupsStopNestingAtTheLimitAndStillClose) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "g = (\n";
  text += "deep = 1\n";
  for (int i = 0; i < 10000; ++i) text += ")\n";
  text += "schema = tirra\n";
  const auto config = Config::fromText(text);
  EXPECT_EQ(config->valueOf("schema"), "tirra");  // every ")" closed its group
  std::size_t depth = 0;
  const Config* g = config.get();
  // Follows the chain of groups named g from the top level, which is not counted in depth itself.
  while (g->subgroups.count("g")) {
    g = g->subgroups.at("g").get();
    ++depth;
  }
  EXPECT_EQ(depth, Config::kMaxGroupDepth);
  // Openings past the limit create no further group, so the pair written inside them lands in the
  // deepest group that was kept.
  EXPECT_EQ(g->pairs.at("deep"), "1");
}

TEST(ConfigBounds, ReferencesFeedingOnEachOtherStopWithinTheBudgets) {
  // A value just past the length bound, then thousands of names copying it: without a
  // total bound this would keep gigabytes.
  std::string text = "big = " + repeat('y', 1000) + "%big%\nv = %big%\n";
  for (int i = 0; i < 20000; ++i) text += "c" + std::to_string(i) + " = %v%%v%\n";
  for (int i = 0; i < 2000; ++i) text += "s" + std::to_string(i) + " = %s" + std::to_string(i) + "%x\n";
  text += "last = %nothing%\n";
  const auto start = std::chrono::steady_clock::now();
  const auto config = Config::fromText(text);
  const auto took = std::chrono::steady_clock::now() - start;
  std::size_t kept = 0;
  for (const auto& [name, value] : config->pairs) kept += value.size();
  // The allowance is the text as written, the budget for expansion, and one more value that may
  // overshoot when the budget runs out.
  EXPECT_LE(kept, text.size() + Config::kMaxExpandedTotal + Config::kMaxExpandedLength);
  EXPECT_EQ(config->valueOf("c0").substr(0, 1000), repeat('y', 1000));  // the first copies are made
  // Once the total budget is spent, later values are stored with their references unreplaced, and
  // reading still continues to the end.
  EXPECT_EQ(config->valueOf("c19999"), "%v%%v%");                        // the last ones stay as written
  EXPECT_EQ(config->valueOf("last"), "%nothing%");
  // Far below a minute even on a loaded machine under the sanitizers; without the
  // budgets this read takes hours.
  EXPECT_LT(took, std::chrono::seconds(60));
}

TEST(ConfigBounds, AFileTooLongOrNoPlainFileIsNotRead) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  {
    std::ofstream out(folder + "/long.properties", std::ios::binary);
    // The first line comes on top of the full allowance, so the file is 15 bytes too long.
    out << "schema = tirra\n" << repeat('#', Config::kMaxFileSize);
  }
  // Opening a pipe for reading normally waits for a writer, and none exists here, so a reader that
  // simply opened it would hang the test.
  ASSERT_EQ(::mkfifo((folder + "/pipe.properties").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {folder + "/long.properties", "input file '" + folder + "/long.properties' is longer than 1048576 bytes"},
      {folder + "/pipe.properties", "cannot open input file '" + folder + "/pipe.properties'"},
      {"/dev/zero", "cannot open input file '/dev/zero'"},
  };
  for (const auto& c : cases) {
    try {
      Config config(c.path);
      ADD_FAILURE() << c.path << ": read";
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.exitCode, ConfigError::kFileMissing) << c.path;
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A file of exactly the longest length is read.
  {
    std::ofstream out(folder + "/full.properties", std::ios::binary);
    const std::string head = "schema = tirra\n";
    // The first line is counted in, which makes the file exactly as long as allowed. The filler is
    // a single line read in pieces, but each piece starts with a hash sign and so counts as a
    // comment.
    out << head << repeat('#', Config::kMaxFileSize - head.size());
  }
  EXPECT_EQ(Config(folder + "/full.properties").valueOf("schema"), "tirra");
}

}  // namespace
