// A model of the writes a normal run makes on standard output and of what a run shows when one
// of them fails: which bytes reach standard output, what the end-of-run completion adds, and the
// report. It is built from the expected table alone.
#pragma once

#include <string>
#include <vector>

#include "expected_table.h"
#include "run_expectations.h"

struct write_call {
  std::string bytes;
  bool is_line_end;  // a line terminator written on its own (fputc), not a string (fwrite)
  int col_before;    // the column before the write, which a failed write leaves as it is
};

// The 82 writes: the opening banner with its line end, then for each row the row number, the
// separator, the value and the line end, then the closing banner with its line end.
inline std::vector<write_call> normal_writes() {
  std::vector<write_call> writes;
  writes.push_back({std::string(expected_lines[0]) + "\n", false, 1});
  for (int row = 1; row <= 20; ++row) {
    const std::string line(expected_lines[row]);
    writes.push_back({line.substr(0, 4), false, 1});
    writes.push_back({line.substr(4, 3), false, 5});
    writes.push_back({line.substr(7, 11), false, 8});
    writes.push_back({"\n", true, 19});
  }
  writes.push_back({std::string(expected_lines[21]) + "\n", false, 1});
  return writes;
}

// Write k (from 1) fails; `out` is what reached standard output before it. When the failure
// leaves a line unfinished, the completion writes one more line end, which fails too when
// `completion_fails`.
inline expected_run after_failed_write(int k, std::string out, bool completion_fails) {
  const write_call failed = normal_writes()[static_cast<std::size_t>(k - 1)];
  const std::string first = std::string("ADA.IO_EXCEPTIONS.DEVICE_ERROR : ") +
                            (failed.is_line_end ? "a-textio:1110" : "s-fileio:1037");
  if (failed.col_before == 1) return {out, report(first), 1};
  if (completion_fails) return {out, report("PROGRAM_ERROR : a-textio:1110"), 1};
  return {out + "\n", report(first), 1};
}

// What reached standard output when writes 1 .. k-1 succeeded.
inline std::string written_before(int k) {
  std::string out;
  const std::vector<write_call> writes = normal_writes();
  for (int i = 0; i < k - 1; ++i) out += writes[static_cast<std::size_t>(i)].bytes;
  return out;
}

// Standard output is a file that may not grow past `limit` bytes: the write that crosses it
// leaves what fits and fails, and so does every write after it.
inline expected_run under_file_size_limit(std::size_t limit) {
  const std::vector<write_call> writes = normal_writes();
  std::size_t total = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (total + writes[i].bytes.size() > limit) {
      return after_failed_write(static_cast<int>(i + 1), expected_table().substr(0, limit), true);
    }
    total += writes[i].bytes.size();
  }
  return {expected_table(), "", 0};
}
