// Expectations about raised errors: which identity, which message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"

// Runs the statement and returns "PRINTED NAME : message" for the error it raises, or a text
// saying that nothing was raised.
template <typename F>
std::string raised_by(F&& statement) {
  try {
    statement();
  } catch (const error_raised&) {
    std::string text(printed_name(*errors.current_error.id));
    if (errors.current_error.msg_length > 0)
      text += " : " + std::string(message_of(errors.current_error));
    return text;
  }
  return "nothing raised";
}
