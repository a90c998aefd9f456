// The radio cipher: the block's form, the round trip, what the check
// catches, the table file and the command line's limit.
#include "older/cipher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/clock.h"
#include "support/temp_dir.h"

namespace {

std::string Enciphered(const std::string& t) {
  char out[kEncipheredMax + 1];
  int n = Encipher(t.data(), static_cast<int>(t.size()), out);
  EXPECT_EQ(out[n], 0);
  return std::string(out, n);
}

// The message, or "" when the block is refused.
std::string Deciphered(const std::string& q) {
  char out[kCipherMessageMax + 1];
  int n = Decipher(q.data(), static_cast<int>(q.size()), out);
  EXPECT_EQ(out[n], 0);
  return std::string(out, n);
}

std::string Tildes(std::string s) {
  for (char& c : s)
    if (c == '~') c = ' ';
  return s;
}

class CipherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CipherTableDefaults();
    RandomSeed(7);
  }
};

// Blocks worked out by hand from the block's definition, so that the
// format every copy must share is pinned down apart from Encipher.
TEST_F(CipherTest, HandMadeBlocks) {
  ASSERT_EQ(cipherTable[0], '(');  // 40, the first offset
  struct Case {
    const char* what;
    std::string block;
    std::string message;
  };
  const Case cases[] = {
      // L 1, K 1, N 1; 'A' + 1 + 1 + 40 = 107 'k'; check 65 'A'
      {"no wrap", "!!!#kA" + std::string(9, 'z'), "A"},
      // L 1, K 94, N 5; '}' + 94 + 1 + 40 = 260, twice less 94: 72 'H'
      {"two wraps", "!~%abcde" "H}" "fghij", "}"},
      {"check character wrong", "!!!#kB" + std::string(9, 'z'), ""},
      {"length below the alphabet", " !!#kA" + std::string(9, 'z'), ""},
      {"key above the alphabet", "!\x7F!#kA" + std::string(9, 'z'), ""},
      {"more than 5 fillers", "!!&##kA" + std::string(9, 'z'), ""},
      {"a character outside the cipher alphabet", "!!!#\x8A" "A" + std::string(9, 'z'), ""},
      {"nothing", "", ""},
      {"only line ends", "\r\n\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Deciphered(c.block), c.message);
  }
}

// Random messages, keys and fillers: the block has its form and reads
// back as the message with '~' as a blank, also broken across lines; the
// fillers are never read, and the check character always matters.
TEST_F(CipherTest, PropertiesOverRandomMessages) {
  std::mt19937 dice(12345);
  int keysSeen[kCipherTableLength + 1] = {};
  for (int round = 0; round < 3000; round++) {
    RandomSeed(static_cast<uint32_t>(round));
    int length = 1 + static_cast<int>(dice() % kCipherMessageMax);
    std::string message;
    for (int i = 0; i < length; i++) message += static_cast<char>(' ' + dice() % 95);  // ' '..'~'
    std::string prefix = "send A {*}";
    std::string sent = Enciphered(prefix + message);
    SCOPED_TRACE("message \"" + message + "\" sent as \"" + sent + "\"");
    ASSERT_EQ(sent.substr(0, prefix.size()), prefix);
    std::string block = sent.substr(prefix.size());
    ASSERT_EQ(block.size(), message.size() + kCipherBlockExtra);
    for (char c : block) ASSERT_TRUE(c >= '!' && c <= '~');
    EXPECT_EQ(block[0], static_cast<char>(length + 32));
    int key = block[1] - 32, fillers = block[2] - 32;
    ASSERT_GE(fillers, 1);
    ASSERT_LE(fillers, 5);
    keysSeen[key]++;
    ASSERT_EQ(Deciphered(block), Tildes(message));

    size_t cut = 1 + dice() % (block.size() - 1);
    EXPECT_EQ(Deciphered(block.substr(0, cut) + "\r\n" + block.substr(cut) + "\r\n"), Tildes(message));

    std::string refilled = block;
    size_t before = 3 + dice() % fillers;
    size_t after = 3 + fillers + length + 1 + dice() % (10 - fillers);
    refilled[before] = static_cast<char>('!' + (refilled[before] - '!' + 1) % 94);
    refilled[after] = static_cast<char>('!' + (refilled[after] - '!' + 1) % 94);
    EXPECT_EQ(Deciphered(refilled), Tildes(message));

    std::string badCheck = block;
    char& check = badCheck[3 + fillers + length];
    check = static_cast<char>('!' + (check - '!' + 1 + dice() % 93) % 94);
    EXPECT_EQ(Deciphered(badCheck), "");
  }
  for (int key = 1; key <= kCipherTableLength; key++) EXPECT_GT(keysSeen[key], 0) << "key " << key;
}

// The check is the mean of the message's codes, so it catches a change
// only when the mean moves. For a message of one character it catches
// every change of the enciphered character, the key or the check; a
// changed length or filler count reads other characters as the block and
// never gives back the message sent.
TEST_F(CipherTest, ChangedCharactersOfAShortMessage) {
  for (int round = 0; round < 200; round++) {
    RandomSeed(static_cast<uint32_t>(round));
    std::string block = Enciphered("{*}" + std::string(1, static_cast<char>(' ' + round % 94))).substr(3);
    int fillers = block[2] - 32;
    for (int at : {0, 1, 2, 3 + fillers, 4 + fillers}) {
      for (char c = '!'; c <= '~'; c++) {
        if (c == block[at]) continue;
        std::string changed = block;
        changed[at] = c;
        std::string read = Deciphered(changed);
        if (at == 0 || at == 2)
          EXPECT_NE(read, Deciphered(block)) << "place " << at << " as " << c;
        else
          EXPECT_EQ(read, "") << "place " << at << " as " << c;
      }
    }
  }
}

TEST_F(CipherTest, WhatIsSent) {
  struct Case {
    const char* what;
    std::string text;
    size_t sentLength;  // the text up to the marker and the block
    std::string readsAs;
  };
  const std::string m94(94, 'm');
  const Case cases[] = {
      {"no marker", "send A hello", 12, ""},
      {"nothing after the marker", "send A {*}", 10, ""},
      {"only the first marker counts", "{*}B{*}x", 3 + 5 + 14, "B{*}x"},
      {"94 characters after the marker", "send A {*}" + m94, 10 + 94 + 14, m94},
      {"more than 94: the rest dropped", "send A {*}" + m94 + "tail", 10 + 94 + 14, m94},
      {"the block kept whole within 128", std::string(30, 'p') + "{*}" + m94, 128, std::string(81, 'm')},
      {"no room left for a block", std::string(112, 'p') + "{*}" + m94, 115, ""},
      {"a prefix past 128", std::string(200, 'p') + "{*}" + m94, 128, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string sent = Enciphered(c.text);
    EXPECT_EQ(sent.size(), c.sentLength);
    int marker = FindCipherMarker(sent.data(), static_cast<int>(sent.size()));
    size_t head = marker < 0 ? sent.size() : marker + 3;
    EXPECT_EQ(sent.substr(0, head), c.text.substr(0, head));
    if (!c.readsAs.empty()) {
      EXPECT_EQ(Deciphered(sent.substr(head)), c.readsAs);
    }
  }
}

TEST(CipherLineLimit, ByWhereTheMarkerStands) {
  struct Case {
    std::string line;
    int limit;
  };
  const Case cases[] = {
      {"send A hello", 127},
      {"send A {*}", 104},  // marker at 8: 94 characters after it
      {std::string(15, 'x') + "{*}", 112},
      {std::string(16, 'x') + "{*}", 113},
      {std::string(19, 'x') + "{*}", 113},
      {"{*}", 97},
      {"send A {*}B{*}", 104},
      {"send A {*", 127},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CipherLineLimit(c.line.data(), static_cast<int>(c.line.size())), c.limit) << c.line;
}

class CipherTableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDirEnter(&dir);
    CipherTableDefaults();
  }
  void TearDown() override {
    TempDirLeave(&dir);
    CipherTableDefaults();
  }
  static void Write(const std::string& content) {
    std::FILE* f = std::fopen(kCipherTableFile, "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  TempDir dir;
};

std::string Ascending() {
  std::string t;
  for (char c = '!'; c <= '~'; c++) t += c;
  return t;
}

TEST_F(CipherTableFile, TakenWhenWellFormed) {
  std::string message;
  EXPECT_EQ(CipherTableLoad(kCipherTableFile, &message), CIPHER_TABLE_DEFAULT);
  EXPECT_STREQ(cipherTable, kDefaultCipherTable);
  for (const char* ending : {"", "\n", "\r\n"}) {
    std::string table = Ascending();
    std::swap(table[0], table[93]);
    Write(table + ending);
    CipherTableDefaults();
    EXPECT_EQ(CipherTableLoad(kCipherTableFile, &message), CIPHER_TABLE_OK);
    EXPECT_EQ(std::string(cipherTable), table);
  }
  // Two copies with the file's table talk to each other.
  std::string sent = Enciphered("{*}*shared table");
  EXPECT_EQ(Deciphered(sent.substr(3)), "*shared table");
}

TEST_F(CipherTableFile, MalformedFilesAreNamedAndLeaveTheTable) {
  struct Case {
    std::string content;
    CipherTableResult result;
    const char* says;
  };
  std::string a = Ascending();
  const Case cases[] = {
      {a.substr(1), CIPHER_TABLE_WRONG_LENGTH, "vtrx2.cip: holds 93 characters"},
      {a + "x", CIPHER_TABLE_WRONG_LENGTH, "vtrx2.cip: holds 95 characters"},
      {a + "\n\n", CIPHER_TABLE_WRONG_LENGTH, "vtrx2.cip: holds 95 characters"},
      {a + a, CIPHER_TABLE_WRONG_LENGTH, "vtrx2.cip: holds 188 characters"},
      {"", CIPHER_TABLE_WRONG_LENGTH, "vtrx2.cip: holds 0 characters"},
      {a.substr(0, 50) + " " + a.substr(51), CIPHER_TABLE_BAD_CHARACTER,
       "vtrx2.cip: character 51 (code 32) is not one of '!' to '~'"},
      {a.substr(0, 93) + "\x7F", CIPHER_TABLE_BAD_CHARACTER, "vtrx2.cip: character 94 (code 127)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Write(c.content);
    std::string message;
    EXPECT_EQ(CipherTableLoad(kCipherTableFile, &message), c.result);
    EXPECT_EQ(message.find(c.says), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_STREQ(cipherTable, kDefaultCipherTable);
  }
  // Neither a folder nor a FIFO (which would wait for a writer forever) is read.
  for (int (*make)(const char*, mode_t) : {mkdir, mkfifo}) {
    std::remove(kCipherTableFile);
    ASSERT_EQ(make(kCipherTableFile, 0755), 0);
    std::string message;
    EXPECT_EQ(CipherTableLoad(kCipherTableFile, &message), CIPHER_TABLE_UNREADABLE);
    EXPECT_EQ(message.find("vtrx2.cip: "), 0u) << message;
    EXPECT_STREQ(cipherTable, kDefaultCipherTable);
  }
}

}  // namespace
