#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/number_text.h"
#include "platform/text.h"

namespace platform {
namespace {

struct StrCase {
  double value;
  int width;
  int decimals;
  const char* fixed;    // str(value, width, decimals)
  const char* natural;  // str(value) with that width and decimals
};

TEST(NumberText, StrRoundsHalfAwayAndAligns) {
  const StrCase cases[] = {
      {0.123456, 8, 4, "  0.1235", "  0.1235"},
      {0.99995, 8, 4, "  1.0000", "  1.0000"},
      {0, 8, 4, "  0.0000", "  0.0000"},
      {12.5, 8, 4, " 12.5000", " 12.5000"},
      {1000, 8, 4, "********", "1000.0000"},
      {0.00005, 8, 4, "  0.0001", "  0.0001"},
      {-0.00004, 8, 4, "  0.0000", "  0.0000"},  // no minus sign on zero
      {-0.1234, 7, 4, "-0.1234", "-0.1234"},
      {2.5, 3, 0, "  3", "  3"},
      {-2.5, 3, 0, " -3", " -3"},
      {0.01, 4, 2, "0.01", "0.01"},
      {0.5, 4, 0, "   1", "   1"},
      {12, 10, 0, "        12", "        12"},
      {0.7924812503605781, 6, 4, "0.7925", "0.7925"},
      {123456, 3, 0, "***", "123456"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(StrFixed(c.value, c.width, c.decimals), c.fixed);
    EXPECT_EQ(StrNatural(c.value, c.width, c.decimals), c.natural);
  }
}

TEST(NumberText, FractionJustBelowHalfCountsAsHalf) {
  // 0.4999999999999999 itself is not above the threshold; the next double is.
  EXPECT_EQ(NumberDigits(0.4999999999999999, 0), "0");
  EXPECT_EQ(NumberDigits(std::nextafter(0.4999999999999999, 1.0), 0), "1");
  EXPECT_EQ(RoundHalfAway(-1.5, 0), -2);
  EXPECT_FALSE(std::signbit(RoundHalfAway(-0.001, 2)));
}

TEST(NumberText, ValReadsFieldText) {
  EXPECT_EQ(Val("       3"), 3);
  EXPECT_EQ(Val("12      "), 12);
  EXPECT_EQ(Val("  -1.3593"), -1.3593);
  EXPECT_EQ(Val("1.5"), 1.5);
  EXPECT_EQ(Val(""), 0);
  EXPECT_EQ(Val("   "), 0);
  EXPECT_EQ(Val("abc"), 0);
  EXPECT_TRUE(std::signbit(Val("-0.0000")));
  EXPECT_EQ(Val("5."), 5);
  EXPECT_EQ(Val(".25"), 0.25);
  // A comma ends the number, whatever the locale's decimal mark.
  EXPECT_EQ(Val("0.5,7"), 0.5);
  EXPECT_EQ(Val("0,5"), 0);
  EXPECT_EQ(Val(std::string(400, '9')), HUGE_VAL);
  EXPECT_EQ(Val("-" + std::string(400, '9') + ".5"), -HUGE_VAL);
  EXPECT_EQ(Val("0." + std::string(400, '0') + "1"), 0);
}

// Where the value times 10^decimals reaches 2^53 the product is rounded:
// the digits written are still those of the value itself, rounded half away
// from zero.
TEST(NumberText, DigitsOfLargeValuesAreTheValuesOwn) {
  struct Case {
    double value;
    int decimals;
    const char* digits;
  };
  const Case cases[] = {
      {1e20, 0, "100000000000000000000"},
      {-1e20, 2, "-100000000000000000000.00"},
      // 9e18 is the double 9000000000000000000 exactly.
      {9e18, 4, "9000000000000000000.0000"},
      {-9e18, 4, "-9000000000000000000.0000"},
      {9007199254740993.0, 2, "9007199254740992.00"},  // 2^53 + 1 is 2^53 as a double
      {1e300, 1, "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.0"},
      // Exactly ...099.25: the half rounds away from zero.
      {900719925474099.25, 1, "900719925474099.3"},
      {-900719925474099.25, 1, "-900719925474099.3"},
      {900719925474099.875, 2, "900719925474099.88"},
      {999999999999999.875, 1, "999999999999999.9"},
      {1099511627776.375, 5, "1099511627776.37500"},
      // Below the limit the product's rule holds, as before.
      {0.125, 2, "0.13"},
      {2.675, 2, "2.68"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(NumberDigits(c.value, c.decimals), c.digits);
    EXPECT_EQ(RoundHalfAway(c.value, c.decimals), std::strtod(c.digits, nullptr));
  }
}

TEST(Text, TrimUpperSubstr) {
  EXPECT_EQ(Trim("  a b  "), "  a b");
  EXPECT_EQ(Trim("a\t"), "a\t");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(Upper("nature \xe9z"), "NATURE \xe9Z");
  EXPECT_EQ(Substr("JF  - Nature", 7), "Nature");
  EXPECT_EQ(Substr("JF  -", 7), "");
  EXPECT_EQ(Substr("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Asc(std::string("\xff", 1)), 255);
  EXPECT_EQ(Asc(std::string("\0", 1)), 0);
}

TEST(Text, StrTranLooksAtTheWholeString) {
  using std::string_literals::operator""s;
  struct Case {
    std::string in, search, out;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "\r\n", "ab"},
      // NUL bytes are ordinary bytes: they stay, and what follows them is
      // searched too.
      {"a\nb\0\ncd"s, "\n", "ab\0cd"s},
      {"Gamma\0Delta\x1a"s, "\x1a", "Gamma\0Delta"s},
      {"\0\x1a\0"s, "\x1a", "\0\0"s},
      {"ab\0\ncd"s, "x", "ab\0\ncd"s},  // no occurrence: whole
      {"\x1a" "a\x1a", "\x1a", "a"},
      {"aaa", "aa", "a"},  // from the left, not overlapping
  };
  for (const Case& c : cases) EXPECT_EQ(StrTran(c.in, c.search, ""), c.out) << c.in;
  EXPECT_EQ(StrTran("a-b-c", "-", "+"), "a+b+c");
}

TEST(Text, LooseEquality) {
  EXPECT_TRUE(EqualsLoose("n", "n"));
  EXPECT_FALSE(EqualsLoose("N", "n"));
  EXPECT_FALSE(EqualsLoose("", "n"));
}

}  // namespace
}  // namespace platform
