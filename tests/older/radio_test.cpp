// The radio's send side and the encrypt prompt's answers.
#include "older/radio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/command_line.h"
#include "commands/send.h"
#include "frame/frame.h"
#include "older/cipher.h"
#include "older/frame2.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "screen/windows.h"
#include "state/edition.h"
#include "support/edition_guard.h"

namespace {

std::string Wire(const std::string& text) {
  char out[2 * kSendTextMax + 2];
  return std::string(out, WireText2(text.c_str(), out, sizeof out));
}

std::string Block(const std::string& text) {
  char out[kEncipheredMax + 1];
  return std::string(out, Encipher(text.data(), static_cast<int>(text.size()), out));
}

std::string Deciphered(const std::string& q) {
  char out[kCipherMessageMax + 1];
  return std::string(out, Decipher(q.data(), static_cast<int>(q.size()), out));
}

TEST(RadioWire, TypedMarkersBeforeTheCipherMarkerOnly) {
  CipherTableDefaults();
  struct Case {
    const char* what;
    std::string text;
    std::string head;     // what goes out before the block
    std::string message;  // what the block reads as; "" for no block
  };
  const Case cases[] = {
      {"no marker", "flu^Mshi^M", "flu\rshi", ""},
      {"nothing after the marker", "send A {*}", "send A {*}", ""},
      {"a marker before the cipher marker", "flu^Msend A {*}*hi", "flu\rsend A {*}", "*hi"},
      {"the last marker stands for the final return", "send A {*}Bhello^M", "send A {*}", "Bhello"},
      {"markers in the message are its text", "send A {*}*a^Mb", "send A {*}", "*a^Mb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string wire = Wire(c.text);
    ASSERT_GE(wire.size(), c.head.size() + 1);
    EXPECT_EQ(wire.substr(0, c.head.size()), c.head);
    EXPECT_EQ(wire.back(), '\r');
    std::string block = wire.substr(c.head.size(), wire.size() - c.head.size() - 1);
    if (c.message.empty())
      EXPECT_EQ(block, "");
    else
      EXPECT_EQ(Deciphered(block), c.message);
  }
}

// The block goes out exactly as enciphered, also when its random
// characters happen to spell "^M".
TEST(RadioWire, TheBlockGoesOutAsEnciphered) {
  CipherTableDefaults();
  const std::string text = "send A {*}*" + std::string(93, 'q');
  int spelled = 0;
  for (uint32_t seed = 0; seed < 3000; seed++) {
    RandomSeed(seed);
    std::string block = Block(text).substr(10);
    if (block.find("^M") != std::string::npos) spelled++;
    RandomSeed(seed);
    ASSERT_EQ(Wire(text), "send A {*}" + block + "\r") << "seed " << seed;
  }
  EXPECT_GT(spelled, 0) << "no block spelled the marker; the case was not tried";
}

TEST(EncryptPrompt, KeysThatNameAnAddressee) {
  struct Case {
    char last;  // the galaxy's last ship letter
    char key;
    const char* inserts;
  };
  const Case cases[] = {
      {'K', 'M', ""},     {'K', 'c', "{*}c"}, {'K', 'K', "{*}K"}, {'K', '*', "{*}*"},
      {'K', '!', ""},     {'K', '1', ""},     {'*', '!', "{*}!"}, {'*', ')', "{*})"},
      {'*', 'z', "{*}z"}, {'*', '+', ""},     {'Z', 'Z', "{*}Z"}, {'Z', ' ', ""},
  };
  for (const Case& c : cases) {
    char out[5];
    EXPECT_STREQ(EncryptInsertion(c.key, c.last, out), c.inserts) << "last " << c.last << ", key " << c.key;
  }
}

// The older edition's command line stops where the enciphered line would
// pass 127: typing and inserting alike, by the line as it stood before.
TEST(RadioLine, TypingStopsAtTheLimitAroundTheMarker) {
  EditionGuard older(kEdition2);
  VideoReset(25);
  SetUpWindows(kWindowTable2, kWindowCount2);
  currentWindow = edition->windows.terminal;
  RestoreWindow(windowRecords[currentWindow]);
  struct Case {
    std::string start;
    size_t limit;
  };
  const Case cases[] = {{"send A {*}", 104}, {std::string(19, 'x') + "{*}", 113}, {"send A ", 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    CommandLineInit();
    InsertText(c.start.c_str());
    for (int i = 0; i < 130; i++) TypeChar('m');
    EXPECT_EQ(std::strlen(commandLine), c.limit);
    CommandLineInit();
    InsertText(c.start.c_str());
    InsertText(std::string(130, 'm').c_str());
    EXPECT_EQ(std::strlen(commandLine), c.limit);
  }
  // The limit is the line's before the addition: a marker arriving in an
  // insertion does not cut that insertion.
  CommandLineInit();
  InsertText(("send A {*}*" + std::string(110, 'm')).c_str());
  EXPECT_EQ(std::strlen(commandLine), 121u);
}

}  // namespace
