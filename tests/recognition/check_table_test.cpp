// A second table built with the same builders runs through the same pass,
// with notes of its own: the newer edition's pass over the same buffer
// does not disturb it, nor it that pass.
#include "recognition/check_table.h"

#include "recognition/checks.h"
#include "recognition/recognise.h"
#include "recognition_fixture.h"

namespace {

constexpr std::string_view kHello[] = {"hello"};
constexpr std::string_view kTag[] = {"\nTag:"};

int hellos = 0;
int tags = 0;
void Hello(const Match&) { hellos++; }
void Tag(const Match&) { tags++; }

constexpr std::array<Check, 2> kRawTiny = {{
    EndsWith(1, "hello", Of(kHello), Hello, THEN_EMPTY),
    Contains(2, "tag line", MoreThan(4, '\r'), Of(kTag), Tag, THEN_NOTHING),
}};
constexpr CheckTable<2> kTiny = MakeCheckTable(kRawTiny);

TEST_F(RecognitionTest, ASecondTablePassesBesideTheFirst) {
  reactionObserver = nullptr;  // it names rows of the newer table only
  hellos = tags = 0;
  for (char ch : std::string("Shields energizing, Sir!\r") + "say hello" + "\nTag: A\r" + "\nTag: B") {
    CaptureAppend(ch);
    RecognisePass<kTiny>();
    Recognise();
  }
  EXPECT_TRUE(ship.shieldsUp);  // the newer table's check 8
  EXPECT_EQ(hellos, 1);
  EXPECT_EQ(tags, 1) << "a contains row waits for its guard's carriage return";
  EXPECT_EQ(Captured(), "\nTag: A\r\nTag: B") << "emptied by the hello row only";
  // The derived guard: the phrase's length and last character.
  EXPECT_EQ(kTiny.rows[0].guard.moreThan, 4);
  EXPECT_EQ(kTiny.rows[0].guard.last, 'o');
}

}  // namespace
