// The "Help" links open the station's own manual in the browser, each at its section.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "support/station.h"

using tirra::test::Station;

namespace {

// Clicks the help links of a started station's form and reads the outcome from its prompts, which
// hold the URLs opened and the messages shown. SetUp starts a new station for each test. showPage
// brings a link's page to the front, and clickLink then needs the label to be visible. The last
// test skips the mouse and calls the form's handler directly.
class HelpLinks : public ::testing::Test {
 protected:
  void SetUp() override { st.start(); }

  // Shows the page (and sub-page) a link sits on, as the user gets there.
  void showPage(const char* page, const char* subPage) {
    QWidget* p = st.form().findChild<QWidget*>(page);
    // A failed ASSERT here leaves only this helper; the calling test goes on, already marked as
    // failed.
    ASSERT_NE(p, nullptr) << page;
    st.form().controls->setCurrentWidget(p);
    if (subPage) {
      auto* tabs = p->findChild<QTabWidget*>();
      ASSERT_NE(tabs, nullptr) << page;
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == subPage) tabs->setCurrentIndex(i);
    }
    // Lets pending show and layout events run, so that the label has its final place before it is
    // clicked.
    QCoreApplication::processEvents();
  }

  // A left click on the word "Help" of a link label.
  void clickLink(const char* name) {
    auto* link = st.form().findChild<QLabel*>(name);
    ASSERT_NE(link, nullptr) << name;
    ASSERT_TRUE(link->isVisible()) << name;
    // Aims 6 pixels in from the left edge, on the text: the label may be wider than its link.
    const QRect r = link->contentsRect();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(r.left() + 6, r.center().y()));
  }

  Station st;
};

TEST_F(HelpLinks, EachLinkOpensTheManualAtItsSection) {
  struct Case {
    const char* link;
    const char* page;
    const char* subPage;
    const char* section;
  } cases[] = {
      {"LinkLabel1", "TabSheet8", nullptr, "recording"},
      {"LinkLabel2", "TabSheet5", "sounds", "training"},
      {"LinkLabel3", "devices", nullptr, "keys"},
  };
  for (const Case& c : cases) {
    // Prompts add up over the loop; without this the second case would find two URLs.
    st.prompts().clear();
    showPage(c.page, c.subPage);
    clickLink(c.link);
    const QList<QUrl> opened = st.prompts().openedUrls();
    ASSERT_EQ(opened.size(), 1) << c.link;
    const QUrl url = opened.front();
    EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    EXPECT_EQ(url.fragment(), c.section) << c.link;
    QFile manual(url.toLocalFile());
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << url.toLocalFile().toStdString();
    EXPECT_TRUE(manual.readAll().contains(QString("id=\"%1\"").arg(c.section).toUtf8())) << c.section;
    EXPECT_TRUE(st.prompts().messages().isEmpty()) << c.link;
  }
}

TEST_F(HelpLinks, ABrowserThatDoesNotOpenIsReported) {
  st.prompts().browserOpens = false;
  // Relies on this link's page being in front after the start.
  clickLink("LinkLabel1");
  ASSERT_EQ(st.prompts().openedUrls().size(), 1);
  ASSERT_EQ(st.prompts().messages().size(), 1);
  EXPECT_EQ(st.prompts().transcript.back().kind, tirra::MsgKind::Error);
  EXPECT_EQ(st.prompts().messages().front(), "The manual could not be opened in a browser. It is the file\r" +
                                                 st.prompts().openedUrls().front().toString());
}

TEST_F(HelpLinks, OnlyTheHelpLinksOpenTheManual) {
  QLabel other;
  st.form().LinkLabel1LinkClick(&other, "#recording");
  EXPECT_TRUE(st.prompts().transcript.empty());
}

}  // namespace
