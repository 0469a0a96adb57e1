// The location message and the raised message against the cutting rules: any texts, any line.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "runtime/errors.h"

namespace {

constexpr std::size_t limit = 200;

// The message the rules build: the first text, cut at 200; ":line" only when it fits whole;
// the blank and the second text only when a position remains after the blank, cut at 200.
std::string expected_location(const std::string& first, std::int32_t line, const char* second) {
  std::string m = first.substr(0, limit);
  if (line > 0) {
    const std::string digits = std::to_string(line);
    if (m.size() + 1 + digits.size() <= limit) m += ":" + digits;
  }
  if (second != nullptr && m.size() + 2 <= limit) {
    m += ' ';
    m += std::string_view(second).substr(0, limit - m.size());
  }
  return m;
}

// Up to the first NUL, as a C string is read.
std::string c_text(const std::string& s) {
  return s.substr(0, s.find('\0'));
}

void require_current(const exception_data& id, const std::string& message, const char* what) {
  require(errors.current_error.id == &id, std::string(what) + ": identity");
  require(errors.current_error.msg_length >= 0 && errors.current_error.msg_length <= 200,
          std::string(what) + ": length " + std::to_string(errors.current_error.msg_length));
  require(message_of(errors.current_error) == message,
          std::string(what) + ": message \"" + std::string(message_of(errors.current_error)) +
              "\", expected \"" + message + "\"");
}

const exception_data* const identities[] = {&constraint_error, &program_error, &storage_error,
                                            &device_error,     &status_error,  &mode_error,
                                            &layout_error};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input_reader in{data, size};
  const exception_data& id = *identities[in.byte() % 7];
  const bool has_second = (in.byte() & 1) != 0;
  const auto line = static_cast<std::int32_t>(in.u32());
  // The first text runs to the first NUL of the rest, the second text after it.
  const std::string rest = in.rest();
  const std::string first = c_text(rest);
  const std::string second =
      first.size() < rest.size() ? c_text(rest.substr(first.size() + 1)) : std::string();

  set_exception_c_msg(id, first.c_str(), line, has_second ? second.c_str() : nullptr);
  require_current(id, expected_location(first, line, has_second ? second.c_str() : nullptr),
                  "location message");

  const bool raised = raised_in([&] { raise_exception(id, rest); });
  require(raised, "raise_exception returned");
  require_current(id, rest.substr(0, limit), "raised message");
  return 0;
}
