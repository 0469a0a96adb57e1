#include "runtime/errors.h"

#include <gtest/gtest.h>

#include <string>

#include "error_matchers.h"
#include "runtime/checks.h"

namespace {

std::string message() {
  return std::string(message_of(current_error));
}

TEST(PrintedNames, AreTheExpandedNames) {
  const struct {
    const exception_data* id;
    const char* name;
  } cases[] = {
      {&constraint_error, "CONSTRAINT_ERROR"},
      {&program_error, "PROGRAM_ERROR"},
      {&storage_error, "STORAGE_ERROR"},
      {&device_error, "ADA.IO_EXCEPTIONS.DEVICE_ERROR"},
      {&status_error, "ADA.IO_EXCEPTIONS.STATUS_ERROR"},
      {&mode_error, "ADA.IO_EXCEPTIONS.MODE_ERROR"},
      {&layout_error, "ADA.IO_EXCEPTIONS.LAYOUT_ERROR"},
  };
  for (const auto& c : cases) EXPECT_EQ(printed_name(*c.id), c.name);
}

TEST(LocationMessage, CutRules) {
  const std::string check = "overflow check failed";
  const struct {
    std::string first;
    int line;
    const char* second;
    std::string expected;
  } cases[] = {
      {"aleatab_k09", 44, "overflow check failed", "aleatab_k09:44 overflow check failed"},
      {"unit", 0, "range check failed", "unit range check failed"},  // no line, no colon
      {"unit", 7, nullptr, "unit:7"},
      {"EXCEPTION_ACCESS_VIOLATION", 0, nullptr, "EXCEPTION_ACCESS_VIOLATION"},
      // The file name alone fills the message: neither the line nor the text.
      {std::string(200, 'f'), 44, "overflow check failed", std::string(200, 'f')},
      {std::string(230, 'f'), 44, nullptr, std::string(200, 'f')},
      // File and line fill it to 200.
      {std::string(197, 'f'), 44, "overflow check failed", std::string(197, 'f') + ":44"},
      // One free position after the line: no blank, no text.
      {std::string(196, 'f'), 44, "overflow check failed", std::string(196, 'f') + ":44"},
      // Two free positions: the blank and one character.
      {std::string(195, 'f'), 44, "overflow check failed", std::string(195, 'f') + ":44 o"},
      // The line does not fit whole: left out, while the text still gets its positions.
      {std::string(198, 'f'), 44, "overflow check failed", std::string(198, 'f') + " o"},
      {std::string(189, 'f'), 123456, "abc", std::string(189, 'f') + ":123456 abc"},
      {std::string(190, 'f'), 123456, "abc", std::string(190, 'f') + ":123456 ab"},
      {std::string(194, 'f'), 123456, "abc", std::string(194, 'f') + " abc"},
  };
  for (const auto& c : cases) {
    set_exception_c_msg(constraint_error, c.first.c_str(), c.line, c.second);
    EXPECT_EQ(current_error.id, &constraint_error);
    EXPECT_EQ(message(), c.expected) << c.first.size() << " " << c.line;
    EXPECT_LE(current_error.msg_length, max_message_length);
  }
}

TEST(RaiseException, KeepsTheFirst200Characters) {
  const std::string long_message = std::string(199, 'a') + "bcdef";
  EXPECT_EQ(raised_by([&] { raise_exception(program_error, long_message); }),
            "PROGRAM_ERROR : " + std::string(199, 'a') + "b");
  EXPECT_EQ(raised_by([] { raise_exception(storage_error, ""); }), "STORAGE_ERROR");
  EXPECT_EQ(current_error.msg_length, 0);
  const std::string with_nul("a\0b", 3);
  raised_by([&] { raise_exception(device_error, with_nul); });
  EXPECT_EQ(message(), with_nul);  // bytes, not C strings
}

TEST(Checks, EntryPointsRaiseTheirKind) {
  const struct {
    void (*entry)(const char*, int);
    const char* report;
  } cases[] = {
      {rcheck_00, "CONSTRAINT_ERROR : f:9 access check failed"},
      {rcheck_03, "CONSTRAINT_ERROR : f:9 divide by zero"},
      {rcheck_08, "CONSTRAINT_ERROR : f:9 overflow check failed"},
      {rcheck_10, "CONSTRAINT_ERROR : f:9 range check failed"},
      {rcheck_11, "CONSTRAINT_ERROR : f:9 tag check failed"},
      {rcheck_12, "PROGRAM_ERROR : f:9 access before elaboration"},
      {rcheck_16, "PROGRAM_ERROR : f:9 finalize raised exception"},
      {rcheck_22, "PROGRAM_ERROR : f:9 unchecked union restriction"},
      {rcheck_23, "STORAGE_ERROR : f:9 empty storage pool"},
      {rcheck_26, "STORAGE_ERROR : f:9 object too large"},
      {rcheck_27, "STORAGE_ERROR : f:9 restriction violation"},
  };
  for (const auto& c : cases) EXPECT_EQ(raised_by([&] { c.entry("f", 9); }), c.report);
}

}  // namespace
