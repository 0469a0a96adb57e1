// What a run of the program is expected to show, and the check of a run against it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "subprocess.h"

struct expected_run {
  std::string out;
  std::string err;
  int exit_status;
};

// The report on standard error: an empty line, then the report line.
inline std::string report(const std::string& line, const std::string& line_end = "\n") {
  return line_end + "raised " + line + line_end;
}

inline void expect_run(const run_result& r, const expected_run& e, const std::string& what) {
  EXPECT_FALSE(r.hung) << what << ": still running at its time limit, killed";
  EXPECT_EQ(r.out, e.out) << what;
  EXPECT_EQ(r.err, e.err) << what;
  EXPECT_EQ(r.exit_status, e.exit_status) << what;
  EXPECT_EQ(r.signal, 0) << what;
}
