// Tests of the dialog template syntax.
#include <gtest/gtest.h>

#include "platform/ui/DialogTemplate.h"

namespace ltv::platform {
namespace {

// Parses dialog texts with ParseDialogTemplate and checks the id, caption and controls that come
// out, then runs through malformed texts that must be refused. Controls keep the order of their
// lines, and Find looks one up by id. A control line may leave out its rectangle and its flags.
TEST(DialogTemplate, ReadsControlsInTabOrder) {
  DialogTemplate parsed;
  ASSERT_TRUE(
      ParseDialogTemplate("DIALOG 9 \"Say \\\"hi\\\"\"\n"
                          "  # a comment\n"
                          "  EDIT 5 \"\" 85,6,191,14 READONLY\n"
                          "  PASSWORD 6 \"x\"\n"
                          "  RADIO 7 \"Line\\none\" 1,2,3,4 GROUP\n"
                          "  BUTTON 2 \"Cancel\" NOTAB\n"
                          "  LABEL -1 \"URL:\" 6,6,60,14\n"
                          "END",
                          parsed));
  EXPECT_EQ(parsed.id, 9u);
  EXPECT_EQ(parsed.caption, u"Say \"hi\"");
  ASSERT_EQ(parsed.controls.size(), 5u);
  const ControlTemplate& url = parsed.controls[0];
  EXPECT_EQ(url.kind, ControlKind::Edit);
  EXPECT_TRUE(url.readOnly);
  EXPECT_TRUE(url.tabStop);
  EXPECT_EQ(url.x + url.y + url.width + url.height, 85 + 6 + 191 + 14);
  EXPECT_EQ(parsed.controls[1].kind, ControlKind::Password);
  EXPECT_EQ(parsed.controls[2].text, u"Line\none");
  EXPECT_TRUE(parsed.controls[2].group);
  // NOTAB takes the button out of the tab order; a label is out of it without a flag.
  EXPECT_FALSE(parsed.controls[3].tabStop);
  EXPECT_FALSE(parsed.controls[4].tabStop);
  EXPECT_EQ(parsed.controls[4].id, -1);
  // Find returns a pointer into the controls vector, not to a copy, so the pointer is good only
  // while that vector stays unchanged.
  EXPECT_EQ(parsed.Find(6), &parsed.controls[1]);
  EXPECT_EQ(parsed.Find(99), nullptr);
}

TEST(DialogTemplate, RefusesBadSyntax) {
  const char* const kBad[] = {
      "DIALOG 1 \"x\"\n",                         // no END
      "DIALOG x \"x\"\nEND",                      // id not a number
      "DIALOG 1 x\nEND",                          // caption not quoted
      "DIALOG 1 \"x\"\nSLIDER 1 \"\"\nEND",       // unknown kind
      "DIALOG 1 \"x\"\nEDIT 1 \"\" 1,2,3\nEND",   // short rectangle
      "DIALOG 1 \"x\"\nEDIT 1 \"\" FAST\nEND",    // unknown flag
      "DIALOG 1 \"x\"\nEDIT 1 \"bad \\q\"\nEND",  // unknown escape
      "DIALOG 1 \"x\"\nEND\nEDIT 1 \"\"",         // text after END
      "EDIT 1 \"\"\nEND",                         // no DIALOG line
  };
  for (const char* text : kBad) {
    SCOPED_TRACE(text);
    DialogTemplate parsed;
    // A caption set beforehand shows whether a failed parse touches its output. It must survive
    // even when the DIALOG line was fine and the error came later, as with the missing END.
    parsed.caption = u"kept";
    EXPECT_FALSE(ParseDialogTemplate(text, parsed));
    EXPECT_EQ(parsed.caption, u"kept");
  }
}

}  // namespace
}  // namespace ltv::platform
