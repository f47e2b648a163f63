// Where the station finds its manual: beside the program first, then in the source tree
// it was built from.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "platform/manual.h"

namespace {

// The parent folders come first because open() does not create them. A failed ASSERT_TRUE returns
// from this helper only, so the calling test runs on.
void touch(const QString& file) {
  QDir().mkpath(QFileInfo(file).path());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(Manual, TheFirstPlaceThatHoldsItWins) {
  QTemporaryDir dir;
  const QString beside = dir.filePath("bin/docs/manual.html");
  const QString source = dir.filePath("src/docs/manual.html");
  struct Case {
    const char* label;
    bool besideThere, sourceThere;
    QString found;
  } cases[] = {
      {"both: the copy beside the program", true, true, beside},
      {"the source tree only (run from a build tree)", false, true, source},
      {"beside the program only (the source tree moved)", true, false, beside},
      {"nowhere", false, false, QString()},
  };
  for (const Case& c : cases) {
    // All rows share the same two paths, so what the row before left must go first. Removing a
    // file that is not there just returns false.
    QFile::remove(beside);
    QFile::remove(source);
    if (c.besideThere) touch(beside);
    if (c.sourceThere) touch(source);
    EXPECT_EQ(tirra::findManual({beside, source}), c.found) << c.label;
  }
  // A folder of that name is no manual.
  QFile::remove(beside);
  // The file was removed just above, so mkpath can make a folder under the very same name.
  QDir().mkpath(beside);
  EXPECT_EQ(tirra::findManual({beside}), QString());
}

TEST(Manual, PlacesAreBesideTheProgramThenTheSourceDocs) {
  const QStringList places = tirra::manualPlaces();
  ASSERT_EQ(places.size(), 2);
  EXPECT_EQ(places[0], QDir(QCoreApplication::applicationDirPath()).filePath("docs/manual.html"));
  // Canonical paths are compared so that links or ".." in either spelling do not matter.
  // canonicalFilePath() is empty for a missing file, and two empty results would match, which is
  // why the next check asks for a real file.
  EXPECT_EQ(QFileInfo(places[1]).canonicalFilePath(),
            QFileInfo(qEnvironmentVariable("TIRRA_SOURCE_DIR") + "/docs/manual.html").canonicalFilePath());
  EXPECT_TRUE(QFileInfo(places[1]).isFile());
}

TEST(Manual, ASectionIsTheFileUrlWithItsAnchor) {
  QTemporaryDir dir;
  const QString file = dir.filePath("manual.html");
  const QUrl url = tirra::manualSection(file, "recording");
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(url.toLocalFile(), file);
  EXPECT_EQ(url.fragment(), "recording");
  // hasFragment() also tells a URL without a fragment from one that ends in a bare "#", so an
  // empty section must add nothing at all.
  EXPECT_FALSE(tirra::manualSection(file, {}).hasFragment());
}

// Every section the window links to is in the manual, and every link inside the manual
// lands on an anchor it has.
TEST(Manual, SectionsAndInnerLinksResolve) {
  QFile f(qEnvironmentVariable("TIRRA_SOURCE_DIR") + "/docs/manual.html");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(f.readAll());
  QStringList ids;
  // The raw string needs its own delimiter because the pattern itself contains a parenthesis
  // followed by a quote, which would end a plain one.
  for (const auto& m : QRegularExpression(R"re(\bid="([^"]+)")re").globalMatch(html)) ids << m.captured(1);
  for (const char* section : {"start-up", "properties", "channels", "recording", "keys", "stand-in", "training",
                              "sessions", "sound-lists", "train-reset", "quota-gap-odds", "log"})
    EXPECT_TRUE(ids.contains(section)) << section;
  QStringList hrefs;
  for (const auto& m : QRegularExpression(R"re(href="([^"]*)")re").globalMatch(html)) hrefs << m.captured(1);
  EXPECT_FALSE(hrefs.isEmpty());
  for (const QString& h : hrefs) {
    // This stops the test at the first outside or empty link, since the next line cuts off the
    // first character on the understanding that it is "#".
    ASSERT_TRUE(h.startsWith('#')) << "the manual links only within itself: " << h.toStdString();
    EXPECT_TRUE(ids.contains(h.mid(1))) << h.toStdString();
  }
  // The set drops repeats: with ids a, b, a the list has 3 entries and the set 2.
  EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size()) << "an anchor named twice";
}

}  // namespace
