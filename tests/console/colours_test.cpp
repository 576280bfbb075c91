// SPDX-License-Identifier: MIT
#include "console/colours.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console/terminal/terminal_fake.h"

namespace {

// With a whole-window presenter, changes reach the console only before a
// wait and at the end, and those in between coalesce.
class WholeWindow : public testing::Test {
 protected:
  // The colour mode and the fake descriptors outlast a test, so both are put back first; the
  // stream is emptied last, to drop what restoring wrote.
  void SetUp() override {
    restoreConsole(out);
    fakeDescriptors() = FakeDescriptors{};
    fakeDescriptors().wholeWindow = true;
    out.str("");
  }
  // Clears `wholeWindow` again for tests outside this fixture.
  void TearDown() override {
    restoreConsole(out);
    fakeDescriptors() = FakeDescriptors{};
  }
  std::ostringstream out;
};

// The second normal mode is replaced before any wait, so it is never written; the last wait finds
// nothing new to show.
TEST_F(WholeWindow, ChangesWaitForTheWait) {
  useNormalColours(out);
  out << "a";
  showColoursBeforeWait(out);
  useAlertColours(out);
  out << "b";
  useNormalColours(out);
  useAlertColours(out);
  showColoursBeforeWait(out);
  showColoursBeforeWait(out);
  EXPECT_EQ(out.str(), "a<normal>b<alert>");
}

TEST_F(WholeWindow, NoFlashBetweenTwoRejections) {
  useAlertColours(out);
  showColoursBeforeWait(out);
  useNormalColours(out);  // a readable value...
  useAlertColours(out);   // ...that the rule rejects
  showColoursBeforeWait(out);
  EXPECT_EQ(out.str(), "<alert>");
}

// No wait comes first, so restoreConsole itself has to write the pending alert.
TEST_F(WholeWindow, TheEndShowsTheModeInForceThenRestores) {
  useAlertColours(out);
  restoreConsole(out);
  EXPECT_EQ(out.str(), "<alert><restore>");
}

TEST_F(WholeWindow, NothingShownAfterTheEnd) {
  useAlertColours(out);
  restoreConsole(out);
  out.str("");
  showColoursBeforeWait(out);
  EXPECT_EQ(out.str(), "");
}

// Without the fixture's `wholeWindow`, `<normal>` precedes the `a` with no wait between; setting
// the mode already in force writes nothing.
TEST(CellColours, ChangesShowAtOnce) {
  std::ostringstream out;
  restoreConsole(out);
  out.str("");
  useNormalColours(out);
  out << "a";
  useAlertColours(out);
  useAlertColours(out);
  showColoursBeforeWait(out);
  EXPECT_EQ(out.str(), "<normal>a<alert>");
}

}  // namespace
