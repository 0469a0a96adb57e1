// Expectations about raised errors: which identity, which message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"

// Runs the statement and returns "PRINTED NAME : message" for the error it raises, or a text
// saying that nothing was raised.
template <typename F>
std::string raised_by(F&& statement) {
  // The statement runs in a handler region of the run-time's own chain, as the run-time's own
  // handlers do; what it leaves by the raise's jump must need no destructor.
  if (!raised_in(statement)) return "nothing raised";
  std::string text(printed_name(*errors.current_error.id));
  if (errors.current_error.msg_length > 0)
    text += " : " + std::string(message_of(errors.current_error));
  return text;
}
