// Stored Windows-style paths mapped onto this machine's folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "support/scoped_env.h"
#include "support/stationhome.h"

namespace {

using tirra::test::ScopedEnv;

TEST(DriveRoot, DriveCIsTheHomeFolderUnlessNamed) {
  {
    // A null byte array stands for a variable that is not set. The inner block ends this override
    // before the same variable is given a value below.
    ScopedEnv unset("TIRRA_DRIVE_C", QByteArray());
    EXPECT_EQ(tirra::driveRoot('c'), QDir::homePath());
    EXPECT_EQ(tirra::localPath("c:\\tirra\\db.properties"), QDir::homePath() + "/tirra/db.properties");
  }
  QTemporaryDir dir;
  // Declared after the folder, so it is destroyed first and the variable never names a folder
  // already removed.
  ScopedEnv set("TIRRA_DRIVE_C", dir.path().toLocal8Bit());
  EXPECT_EQ(tirra::driveRoot('c'), dir.path());
  EXPECT_EQ(tirra::driveRoot('C'), dir.path());
}

// Unlike drive c, a letter without its variable does not fall back to the home folder itself but
// to drive_ and the letter beneath it, so paths from two drives do not mix.
TEST(DriveRoot, OtherDrivesHaveFoldersOfTheirOwn) {
  QTemporaryDir dir;
  ScopedEnv set("TIRRA_DRIVE_D", dir.path().toLocal8Bit());
  ScopedEnv unset("TIRRA_DRIVE_E", QByteArray());
  EXPECT_EQ(tirra::localPath("D:\\songs\\a.wav"), dir.path() + "/songs/a.wav");
  EXPECT_EQ(tirra::driveRoot('e'), QDir::homePath() + "/drive_e");
}

// One stored path and the place it must map to. The label also becomes part of the test's name.
struct MapCase {
  const char* label;
  const char* stored;
  const char* expected;  // relative to drive c; "" for the drive itself
};

// Drive c holds tirra/tmpsound, tirra/in1, and both Mixed and mixed.
const MapCase kMapCases[] = {
    {"NothingExistsKeepsSpelling", "c:\\Lab\\New\\x.wav", "Lab/New/x.wav"},
    {"ExistingComponentsMatchWithoutCase", "c:\\TIRRA\\tmpSound", "tirra/tmpsound"},
    {"TrailingBackslashKept", "c:\\TIRRA\\tmpSound\\", "tirra/tmpsound/"},
    {"MatchingStopsAtFirstMissingComponent", "c:\\TIRRA\\Out1\\Songs", "tirra/Out1/Songs"},
    {"ForwardSlashesToo", "c:/tirra/IN1", "tirra/in1"},
    {"UpperCaseDrive", "C:\\tirra\\in1", "tirra/in1"},
    {"DriveAlone", "c:\\", ""},
    {"ExactSpellingWinsOverOtherCase", "c:\\mixed", "mixed"},
    {"ExactSpellingWinsOverOtherCaseUpper", "c:\\Mixed", "Mixed"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of MapCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.label; }

// Each case gets a new fixture object and so a home folder of its own, filled before the body
// runs. A fatal failure in SetUp keeps the body from running.
class PathMapping : public ::testing::TestWithParam<MapCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(home.file("tirra/tmpsound")));
    ASSERT_TRUE(QDir().mkpath(home.file("tirra/in1")));
    // Mixed and mixed are two folders only on a file system that tells case apart; the two
    // exact-spelling cases rest on that.
    ASSERT_TRUE(QDir().mkpath(home.file("Mixed")));
    ASSERT_TRUE(QDir().mkpath(home.file("mixed")));
  }
  tirra::test::StationHome home;
};

// Components are matched one by one from the drive down. For c:\TIRRA\Out1\Songs the first finds
// tirra, Out1 is missing, and from there on the text is kept as typed, giving tirra/Out1/Songs.
TEST_P(PathMapping, MapsOntoDriveC) {
  const MapCase& c = GetParam();
  const QString rel = QString::fromUtf8(c.expected);
  // The bare drive maps to the home path without a slash at its end, so an empty expectation must
  // not have one appended.
  EXPECT_EQ(tirra::localPath(c.stored), rel.isEmpty() ? home.path() : home.path() + "/" + rel);
}

// The labels must be unique and hold only letters, digits and underscores, or GoogleTest refuses
// them as test names.
INSTANTIATE_TEST_SUITE_P(Stored, PathMapping, ::testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Neither path needs to exist, and the closing slash survives, as it does for drive paths.
TEST(PathMappingPosix, AbsolutePathUsedAsItIs) {
  tirra::test::StationHome home;
  EXPECT_EQ(tirra::localPath("/var/Lib/Songs"), "/var/Lib/Songs");
  EXPECT_EQ(tirra::localPath(home.path() + "/X/"), home.path() + "/X/");
}

TEST(PathMappingRelative, TakenFromTheCurrentFolder) {
  tirra::test::StationHome home;
  ASSERT_TRUE(QDir().mkpath(home.file("work/Songs")));
  // The current folder belongs to the whole process. It is put back before any further check, so a
  // failure below cannot leave later tests in a folder that is about to be removed.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(home.file("work")));
  const QString mapped = tirra::localPath("songs\\a.wav");
  QDir::setCurrent(before);
  // Only the folder is compared in canonical form: a.wav does not exist and would have no
  // canonical path, while the temporary folder may be reached through a link.
  EXPECT_EQ(QDir(QFileInfo(mapped).path()).canonicalPath(), QDir(home.file("work/Songs")).canonicalPath());
  EXPECT_TRUE(mapped.endsWith("/Songs/a.wav")) << mapped.toStdString();
}

TEST(FolderServices, TestAndCreateThroughStoredPaths) {
  tirra::test::StationHome home;
  ASSERT_TRUE(QDir().mkpath(home.file("tirra")));
  QFile f(home.file("tirra/birds.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  EXPECT_TRUE(tirra::folderExists("c:\\TIRRA"));
  EXPECT_FALSE(tirra::folderExists("c:\\TIRRA\\birds.txt"));
  EXPECT_TRUE(tirra::fileExists("c:\\Tirra\\Birds.TXT"));
  // Each test also asks for the right kind: a folder is not a file here, just as birds.txt is not
  // a folder above.
  EXPECT_FALSE(tirra::fileExists("c:\\tirra"));
  EXPECT_FALSE(tirra::folderExists(""));
  EXPECT_FALSE(tirra::fileExists(""));

  // A new folder joins the existing one whatever case the stored path uses.
  EXPECT_TRUE(tirra::makeFolders("c:\\TIRRA\\in3\\deep"));
  EXPECT_TRUE(QFileInfo(home.file("tirra/in3/deep")).isDir());
  // Had the stored spelling been used as it is, a second folder TIRRA would now stand beside
  // tirra.
  EXPECT_FALSE(QFileInfo::exists(home.file("TIRRA")));
  EXPECT_TRUE(tirra::makeFolders("c:\\tirra\\in3"));  // already there
  EXPECT_FALSE(tirra::makeFolders(""));
  EXPECT_FALSE(tirra::makeFolders("   "));
  // A file in the way cannot become a folder.
  EXPECT_FALSE(tirra::makeFolders("c:\\tirra\\birds.txt\\sub"));
}

// A channel's two folders, made as needed; what keeps them from being used is said with
// the system's own words, both folders are always tried.
TEST(FolderServices, ChannelFoldersSayWhyTheyCannotBeMade) {
  // The rows below run in order in this one home folder, and the second relies on the folders the
  // first has made.
  tirra::test::StationHome home;
  ASSERT_TRUE(QDir().mkpath(home.file("tirra")));
  QFile f(home.file("tirra/birds.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The message names the file that blocks the way, not the deeper folder that was asked for, so
  // one text serves every path below birds.txt.
  const QString fileInTheWay = home.file("tirra/birds.txt") + " is a file, not a folder";
  struct Case {
    const char* label;
    QString temp, stage1;
    QString problem;
    QStringList made;  // folders there afterwards, under the home folder
  } cases[] = {
      {"both made, whatever the case of the stored names", "c:\\TIRRA\\tmpSound4", "c:\\tirra\\In5\\deep", "",
       {"tirra/tmpSound4", "tirra/In5/deep"}},
      {"both there already", "c:\\tirra\\tmpSound4", "c:\\tirra\\in5\\deep", "", {"tirra/In5/deep"}},
      {"a stage-1 folder under a file; the temporary folder is made all the same", "c:\\tirra\\tmp6",
       "c:\\tirra\\birds.txt\\in6",
       "the stage-1 folder c:\\tirra\\birds.txt\\in6 cannot be made (" + fileInTheWay + ")", {"tirra/tmp6"}},
      {"empty texts name what is missing", "", "  ", "no temporary folder is set; no stage-1 folder is set", {}},
      {"both wrong, both said, in order", "c:\\tirra\\birds.txt\\t", "",
       "the temporary folder c:\\tirra\\birds.txt\\t cannot be made (" + fileInTheWay +
           "); no stage-1 folder is set",
       {}},
  };
  for (const Case& c : cases) {
    // An empty result means both folders are usable. Otherwise the temporary folder's problem
    // comes first and "; " joins the two; the paths are quoted as stored, but the reason in
    // brackets uses the local path.
    EXPECT_EQ(tirra::channelFoldersProblem(c.temp, c.stage1), c.problem) << c.label;
    for (const QString& folder : c.made) EXPECT_TRUE(QFileInfo(home.file(folder)).isDir()) << c.label << " " << folder.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(home.file("TIRRA"))) << "one folder, whatever the case";
  // A local folder: the system's answer as it gives it.
  EXPECT_EQ(tirra::folderCreationProblem(home.file("tirra/birds.txt/x/y")), fileInTheWay);
  // Success is an empty text, with missing parents made on the way.
  EXPECT_EQ(tirra::folderCreationProblem(home.file("tirra/new/deeper")), QString());
  EXPECT_TRUE(QFileInfo(home.file("tirra/new/deeper")).isDir());
  // Linux answers ENOENT to a new folder in /proc even for root, so this failure does not depend
  // on who runs the test.
  EXPECT_EQ(tirra::folderCreationProblem("/proc/tirra-cannot-be-here"),
            QString::fromLocal8Bit(std::strerror(ENOENT)));
}

// The drive letters of the channels' folders, told plainly: which folder of this machine
// each stands for, and which letters have none of their own.
TEST(DriveReport, OneLinePerLetterInOrderOfFirstUse) {
  tirra::test::StationHome home;  // drive c is the test's own folder
  QTemporaryDir d;
  ScopedEnv driveD("TIRRA_DRIVE_D", d.path().toLocal8Bit());
  ScopedEnv noDriveE("TIRRA_DRIVE_E", QByteArray());
  struct Case {
    const char* label;
    QList<tirra::ChannelFolder> folders;
    QStringList lines;
  } cases[] = {
      {"no folders", {}, {}},
      {"only posix and relative folders", {{1, "/srv/songs"}, {2, "songs\\in"}, {3, ""}}, {}},
      {"drive c for two channels, named once",
       {{1, "c:\\TIRRA\\tmpSound\\"}, {1, "c:\\tirra\\in1"}, {2, "C:\\tirra\\in2"}},
       {"Drive c: is " + home.path() + " (TIRRA_DRIVE_C); used by channels 1, 2"}},
      {"a letter with a folder of its own",
       {{4, "D:\\birds\\tmp"}},
       {"Drive d: is " + d.path() + " (TIRRA_DRIVE_D); used by channel 4"}},
      {"a letter without one, after c",
       {{5, "c:\\tirra\\in5"}, {7, "e:\\stage1"}, {6, "E:\\tmp"}},
       {"Drive c: is " + home.path() + " (TIRRA_DRIVE_C); used by channel 5",
        "Drive e: has no folder of its own (TIRRA_DRIVE_E is not set): its folders go to " + QDir::homePath() +
            "/drive_e; used by channels 7, 6"}},
  };
  // Channels are listed once each, in the order they first use the letter and not by number:
  // channel 1 has two folders on c but appears once, and drive e lists 7 before 6. Letters compare
  // without case; paths without one give no line.
  for (const Case& c : cases) EXPECT_EQ(tirra::describeDrives(c.folders), c.lines) << c.label;
}

TEST(DriveReport, DriveCWithoutItsVariableIsTheHomeFolder) {
  ScopedEnv noDriveC("TIRRA_DRIVE_C", QByteArray());
  EXPECT_EQ(tirra::describeDrives({{3, "c:\\tirra\\in3"}}),
            QStringList{"Drive c: is the home folder " + QDir::homePath() +
                        " (TIRRA_DRIVE_C is not set); used by channel 3"});
  // The fallback to the home folder does not count as a folder of its own, although the drive is
  // still usable.
  EXPECT_FALSE(tirra::driveHasOwnFolder('c'));
}

TEST(DriveReport, TheFolderNoteOfAFieldHint) {
  tirra::test::StationHome home;
  ASSERT_TRUE(QDir().mkpath(home.file("tirra/tmpSound")));
  ScopedEnv noDriveF("TIRRA_DRIVE_F", QByteArray());
  struct Case {
    const char* stored;
    QString note;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      // The existing folder's own spelling, and the missing rest as typed.
      {"c:\\TIRRA\\TMPSOUND\\new", "Local folder: " + home.path() + "/tirra/tmpSound/new"},
      {"/srv/songs", "Local folder: /srv/songs"},
      {"f:\\in1", "Local folder: " + QDir::homePath() +
                        "/drive_f/in1 (drive f: has no folder of its own: TIRRA_DRIVE_F is not set)"},
  };
  // Blank text gives no note at all, and the bracketed remark appears only for a letter whose
  // variable is not set.
  for (const Case& c : cases) EXPECT_EQ(tirra::localFolderNote(c.stored), c.note) << c.stored;
  // The letter comes back in lower case, and only when it opens the path and a colon follows it.
  EXPECT_EQ(tirra::driveLetterOf("F:\\x"), QChar('f'));
  EXPECT_TRUE(tirra::driveLetterOf("/f:/x").isNull());
  EXPECT_TRUE(tirra::driveLetterOf("f").isNull());
}

}  // namespace
