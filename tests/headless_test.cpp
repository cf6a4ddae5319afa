// The platform without a window: messages on the error stream, the setup
// dialog on a terminal or taken as shown.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/Headless.h"

namespace {

TSetupFolders ShownFolders() { return {"/a/templates", "/a/varno_BASE", "/a/input", "/a/www", "/a/varno_w.ini"}; }

// The expected text shows each CR LF becoming LF and each message ending with one LF, while a lone
// CR or LF inside a message, or a lone CR at its end, stays as given.
TEST(Headless, MessagesAreWrittenWholeWithTerminalLineEnds) {
  std::istringstream in;
  std::ostringstream err;
  // The third argument is false in the tests where the dialog reads nothing and true where it asks
  // for folders.
  THeadlessPlatform p(in, err, false, -1);
  p.MessageBox("File created :\r\n\r\n/a/varno_w.ini");
  p.ShowException("boom");
  p.MessageBox("a lone\rCR and a lone\nLF stay\r");
  EXPECT_EQ(err.str(), "File created :\n\n/a/varno_w.ini\nboom\na lone\rCR and a lone\nLF stay\r\n");
}

TEST(Headless, RunCallsTheTimerOnceAtOnce) {
  std::istringstream in;
  std::ostringstream err;
  THeadlessPlatform p(in, err, false, -1);
  int calls = 0;
  p.Run([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(p.HasWindow());
}

TEST(Headless, DialogWithoutTerminalTakesTheShownFolders) {
  std::istringstream in("/elsewhere\n");
  std::ostringstream err;
  THeadlessPlatform p(in, err, false, -1);
  TSetupFolders f = ShownFolders();
  EXPECT_TRUE(p.ShowSetupDialog(f));
  EXPECT_EQ(f.Templates, "/a/templates");
  EXPECT_EQ(f.Www, "/a/www");
  EXPECT_TRUE(err.str().empty());
}

TEST(Headless, DialogOnTerminalAsksForEachFolder) {
  // An empty answer keeps the shown folder, and a CR LF line end is taken off "/b/base".
  std::istringstream in("\n/b/base\r\n\n/b/www\n");
  std::ostringstream err;
  THeadlessPlatform p(in, err, true, -1);
  TSetupFolders f = ShownFolders();
  EXPECT_TRUE(p.ShowSetupDialog(f));
  EXPECT_EQ(f.Templates, "/a/templates");
  EXPECT_EQ(f.Base, "/b/base");
  EXPECT_EQ(f.Files, "/a/input");
  EXPECT_EQ(f.Www, "/b/www");
  EXPECT_NE(err.str().find("[/a/templates]"), std::string::npos);
  EXPECT_NE(err.str().find("/a/varno_w.ini"), std::string::npos);
}

// Input ends after two answers, before every folder has been asked for, so the dialog returns
// false.
TEST(Headless, EndOfInputCancelsTheDialog) {
  std::istringstream in("/b/templates\n/b/base\n");
  std::ostringstream err;
  THeadlessPlatform p(in, err, true, -1);
  TSetupFolders f = ShownFolders();
  EXPECT_FALSE(p.ShowSetupDialog(f));
  EXPECT_EQ(f.Templates, "/a/templates");  // nothing taken from a cancelled dialog
}

}  // namespace
