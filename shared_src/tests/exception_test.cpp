/*
 * Tests the message prefix, number formatting and the exception classes. The class tests throw
 * copies and see which handlers catch them, then check that message and code survive construction
 * and copying.
 */
#include "wox/exception.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(FormatErrorMessage, LocationPrefix) {
  // A null file name is left out just like an empty one, and the line number is printed as given,
  // even when negative.
  struct Case {
    const char* file;
    int line;
    const char* text;
    const char* expected;
  } cases[] = {
      {nullptr, 12, "empty name", "(12): empty name"},
      {"src/receiver.cpp", 7, "empty name", "src/receiver.cpp(7): empty name"},
      {"", -3, "", "(-3): "},
  };
  for (const Case& c : cases) EXPECT_EQ(wox::formatErrorMessage(c.file, c.line, c.text), c.expected);
}

TEST(ToString, Radixes) {
  EXPECT_EQ(wox::toString(5004, 10), "5004");
  EXPECT_EQ(wox::toString(-87, 10), "-87");
  EXPECT_EQ(wox::toString(255, 16), "ff");
  // INT_MIN has no positive counterpart in int, so negating it first would overflow.
  EXPECT_EQ(wox::toString(INT_MIN, 10), "-2147483648");
  EXPECT_EQ(wox::toString(0), "0");
  EXPECT_EQ(wox::toString(INT_MAX), "2147483647");
}

// Which handlers catch which records.
template <class Caught, class Thrown>
bool caughtAs(const Thrown& thrown) {
  try {
    // Throws a copy of the static type Thrown, so callers must pass the exact class, not a base
    // reference.
    throw thrown;
  } catch (const Caught&) {
    return true;
  } catch (...) {
    return false;
  }
}

TEST(ExceptionFamily, CatchByBase) {
  const wox::CodeRetryException retry("Mutex timeout");
  EXPECT_TRUE(caughtAs<wox::RecoverableException>(retry));
  EXPECT_TRUE(caughtAs<wox::Exception>(retry));
  EXPECT_TRUE(caughtAs<wox::Throwable>(retry));
  // The two retry classes are siblings: a handler for one must not catch the other.
  EXPECT_FALSE(caughtAs<wox::UserRetryException>(retry));

  const wox::LogicError logic("empty name");
  EXPECT_TRUE(caughtAs<wox::Throwable>(logic));
  EXPECT_FALSE(caughtAs<wox::Exception>(logic));

  EXPECT_TRUE(caughtAs<wox::Exception>(wox::FatalException("x")));
  EXPECT_FALSE(caughtAs<wox::RecoverableException>(wox::FatalException("x")));
}

TEST(ExceptionFamily, CodesAndCopies) {
  const wox::UserRetryException fromCode(-5);
  // Built from a code the message is empty; built from a text the code is 0.
  EXPECT_EQ(fromCode.message(), "");
  EXPECT_EQ(fromCode.code(), -5);
  const wox::UserRetryException copy(fromCode);
  EXPECT_EQ(copy.code(), -5);
  EXPECT_EQ(wox::FatalException("boom").code(), 0);
  EXPECT_EQ(wox::UserRetryException("cannot open").code(), 0);
  // Copying into the base drops the derived part, but the message is kept there and remains.
  const wox::Throwable sliced = wox::CodeRetryException("Mutex timeout");
  EXPECT_EQ(sliced.message(), "Mutex timeout");
}

}  // namespace
