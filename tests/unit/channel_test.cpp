#include "textout/channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "channel_fixture.h"
#include "error_matchers.h"
#include "faulty_clib.h"

namespace {

TEST_F(ChannelTest, CountersFollowTheTableRun) {
  put_line("Debut");
  expect_counters(2, 1);
  put("   1");
  expect_counters(2, 5);
  put(" - ");
  put_item("  0.6689678");
  expect_counters(2, 19);
  new_line(1);
  expect_counters(3, 1);
  EXPECT_EQ(written(), "Debut\n   1 -   0.6689678\n");
  EXPECT_EQ(faulty_clib::seen().writes, 5);  // one write a string, one a line end
}

TEST_F(ChannelTest, EmptyStringsCostNothing) {
  put("");
  EXPECT_EQ(faulty_clib::seen().writes, 0);
  put_line("");
  EXPECT_EQ(written(), "\n");
  EXPECT_EQ(faulty_clib::seen().writes, 1);
  expect_counters(2, 1);
}

// A line and its terminator leave in one write while they fit the 4096-byte line buffer, and in
// two (text, then terminator) beyond it; the bytes are the same either way. Lines of up to 128
// bytes with their terminator are joined in a smaller buffer: one write on either side of it.
TEST_F(ChannelTest, LongLinesAtTheLineBuffer) {
  const struct {
    std::size_t length;
    count page_length;  // 1: the terminator is LF FF
    int writes;
  } cases[] = {
      {127, 0, 1},  {128, 0, 1},  {126, 1, 1},  {127, 1, 1},  {129, 0, 1},
      {4095, 0, 1}, {4096, 0, 2}, {4094, 1, 1}, {4095, 1, 2}, {5000, 0, 2},
  };
  for (const auto& c : cases) {
    start_afresh();
    channel.page_length = c.page_length;
    channel.line = 2;  // past a page length of 1
    const std::string text(c.length, 'x');
    put_line(text);
    EXPECT_EQ(written(), text + (c.page_length != 0 ? "\n\f" : "\n")) << c.length;
    EXPECT_EQ(faulty_clib::seen().writes, c.writes) << c.length;
    EXPECT_EQ(channel.col, 1) << c.length;
  }
}

TEST_F(ChannelTest, LineLengthBreaksStringsAndKeepsNumbersWhole) {
  channel.line_length = 4;
  put("abcdef");
  EXPECT_EQ(written(), "abcd\nef");
  expect_counters(2, 3);
  EXPECT_EQ(faulty_clib::seen().writes, 7);  // each character and the line end alone
  put_item("123");                           // would end in column 5: moves to a new line first
  EXPECT_EQ(written(), "abcd\nef\n123");
  expect_counters(3, 4);
  EXPECT_EQ(raised_by([] { put_item("12345"); }), "ADA.IO_EXCEPTIONS.LAYOUT_ERROR : a-tigeau:85");
  put_line("z");
  EXPECT_EQ(written(), "abcd\nef\n123z\n");
  expect_counters(4, 1);
}

TEST_F(ChannelTest, PageLength) {
  channel.page_length = 2;
  put_line("a");
  put_line("b");
  expect_counters(3, 1);
  put_line("c");  // the line count is tested before this line is counted
  expect_counters(1, 1, 2);
  new_line(2);  // new_line counts first, then tests
  expect_counters(1, 1, 3);
  EXPECT_EQ(written(), "a\nb\nc\n\f\n\n\f");
}

TEST_F(ChannelTest, FailedWritesLeaveTheCountersAsDocumented) {
  put("ab");
  faulty_clib::reset({.fail_write = 1});
  EXPECT_EQ(raised_by([] { put("cd"); }), "ADA.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1037");
  expect_counters(1, 3);  // col has not moved

  faulty_clib::reset({.fail_write = 1});
  EXPECT_EQ(raised_by([] { put_line("ef"); }), "ADA.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1037");
  expect_counters(2, 3);  // the line was counted, col not reset

  faulty_clib::reset({.fail_write = 1});
  EXPECT_EQ(raised_by([] { new_line(1); }), "ADA.IO_EXCEPTIONS.DEVICE_ERROR : a-textio:1110");
  expect_counters(2, 3);

  channel.line_length = 10;
  faulty_clib::reset({.fail_write = 2});
  EXPECT_EQ(raised_by([] { put("gh"); }), "ADA.IO_EXCEPTIONS.DEVICE_ERROR : a-textio:983");
  expect_counters(2, 4);  // the first character went out
  EXPECT_EQ(written(), "abg");
}

// A number image that fits the line length exactly is placed; one character more is a layout
// error. One that ends in the last column stays on the line; one that would end past it moves to
// a new line first.
TEST_F(ChannelTest, ImagesAtTheLineLength) {
  const struct {
    const char* before;  // written first, character by character
    const char* image;
    const char* written;
    const char* raised;
  } cases[] = {
      {"", "12345", "12345", "nothing raised"},
      {"", "123456", "", "ADA.IO_EXCEPTIONS.LAYOUT_ERROR : a-tigeau:85"},
      {"ab", "cde", "abcde", "nothing raised"},
      {"ab", "cdef", "ab\ncdef", "nothing raised"},
      {"abcde", "f", "abcde\nf", "nothing raised"},
  };
  for (const auto& c : cases) {
    start_afresh();
    channel.line_length = 5;
    put(c.before);
    EXPECT_EQ(raised_by([&] { put_item(c.image); }), c.raised) << c.before << "|" << c.image;
    EXPECT_EQ(written(), c.written) << c.before << "|" << c.image;
  }
}

// Counters are of type count: they reach 2^31 - 1 and go no further.
TEST_F(ChannelTest, CountersStopAtTheLargestCount) {
  const std::string overflow = "CONSTRAINT_ERROR : a-textio: counter overflow";
  const struct {
    const char* what;
    count text_channel::*counter;
    count start;
    std::function<void()> write;
    const char* raised;
  } cases[] = {
      {"col reaches it", &text_channel::col, INT32_MAX - 2, [] { put("ab"); }, nullptr},
      {"col one past", &text_channel::col, INT32_MAX - 1, [] { put("ab"); }, "overflow"},
      {"line reaches it", &text_channel::line, INT32_MAX - 1, [] { new_line(1); }, nullptr},
      {"line one past", &text_channel::line, INT32_MAX, [] { new_line(1); }, "overflow"},
      {"line of put_line", &text_channel::line, INT32_MAX - 1, [] { put_line("x"); }, nullptr},
      {"line of put_line one past", &text_channel::line, INT32_MAX, [] { put_line("x"); },
       "overflow"},
      {"page reaches it", &text_channel::page, INT32_MAX - 1, [] { put_line("x"); }, nullptr},
      {"page one past", &text_channel::page, INT32_MAX, [] { put_line("x"); }, "overflow"},
  };
  for (const auto& c : cases) {
    start_afresh();
    if (c.counter == &text_channel::page) {
      channel.page_length = 1;
      channel.line = 2;  // the next put_line starts a page
    }
    channel.*c.counter = c.start;
    const std::string expected = c.raised != nullptr ? overflow : "nothing raised";
    EXPECT_EQ(raised_by(c.write), expected) << c.what;
    if (c.raised == nullptr) {
      EXPECT_EQ(channel.*c.counter, INT32_MAX) << c.what;
    }
  }
}

TEST_F(ChannelTest, ClosedAndInputChannelsRefuseWrites) {
  EXPECT_EQ(raised_by([] { new_line(0); }), "CONSTRAINT_ERROR : a-textio: spacing below 1");
  text_channel input;
  open_channel(input, file, file_mode::in_file, false);
  text_output.current_output = &input;
  EXPECT_EQ(raised_by([] { put("x"); }), "ADA.IO_EXCEPTIONS.MODE_ERROR : s-fileio:181");
  text_output.current_output = &channel;
  close_open_channels();
  EXPECT_EQ(text_output.current_output, nullptr);
  EXPECT_EQ(raised_by([] { put("x"); }), "ADA.IO_EXCEPTIONS.STATUS_ERROR : s-fileio:179");
  EXPECT_EQ(raised_by([] { put_line("x"); }), "ADA.IO_EXCEPTIONS.STATUS_ERROR : s-fileio:179");
  EXPECT_EQ(raised_by([&] { new_line(channel, 1); }),
            "ADA.IO_EXCEPTIONS.STATUS_ERROR : s-fileio:179");
}

TEST_F(ChannelTest, CleanUpEndsUnfinishedLinesOnly) {
  std::FILE* other_file = std::tmpfile();
  text_channel other;
  open_channel(other, other_file, file_mode::out_file, false);  // now at the head of the list
  put(other, "   5 - ");
  put_line(channel, "done");
  close_open_channels();
  EXPECT_EQ(written(), "done\n");  // col 1: nothing added
  EXPECT_EQ(other.col, 1);
  EXPECT_EQ(text_output.open_channels, nullptr);
  EXPECT_EQ(contents(other_file), "   5 - \n");
  std::fclose(other_file);
}

TEST_F(ChannelTest, FailedCleanUpStopsAtTheFailingChannel) {
  std::FILE* other_file = std::tmpfile();
  text_channel other;
  open_channel(other, other_file, file_mode::out_file, false);
  put(other, "x");
  put(channel, "y");
  faulty_clib::reset({.fail_write = 1});
  EXPECT_EQ(raised_by(close_open_channels), "ADA.IO_EXCEPTIONS.DEVICE_ERROR : a-textio:1110");
  EXPECT_EQ(text_output.open_channels, &other);  // neither channel was completed
  EXPECT_EQ(other.next_open, &channel);
  std::fclose(other_file);
}

// The standard channels over descriptors 1 and 2, each sent to a file of its own for the test,
// which reads what reached each descriptor from the file itself, past any buffer of the C
// streams. While they are sent there the test's own output would be too: what it checks is
// collected first and checked once they are back (restore).
class StandardChannels : public ::testing::Test {
 protected:
  void SetUp() override {
    text_output = {};
    faulty_clib::reset();
    std::fflush(nullptr);
    for (int d = 1; d <= 2; ++d) {
      files[d - 1] = std::tmpfile();
      ASSERT_NE(files[d - 1], nullptr);
      saved[d - 1] = dup(d);
      dup2(fileno(files[d - 1]), d);
    }
  }
  void TearDown() override {
    restore();
    for (std::FILE* f : files) std::fclose(f);
    text_output = {};
    faulty_clib::reset();
  }
  void restore() {
    if (saved[0] < 0) return;
    std::fflush(nullptr);
    for (int d = 1; d <= 2; ++d) {
      dup2(saved[d - 1], d);
      close(saved[d - 1]);
      saved[d - 1] = -1;
    }
  }
  std::string on(int descriptor) {
    std::string data(1 << 16, '\0');
    const ssize_t n = pread(fileno(files[descriptor - 1]), data.data(), data.size(), 0);
    data.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return data;
  }

  std::FILE* files[2] = {};
  int saved[2] = {-1, -1};
};

// Prepared, the current output is standard output; what it and standard error are given reaches
// their descriptors at once, with no line or page length to break it; standard input refuses to
// be written. The clean-up completes each unfinished line, and afterwards no channel can be
// written, while the C streams stay open.
TEST_F(StandardChannels, WhatThePreparedChannelsDoWhenWritten) {
  prepare_standard_channels();
  text_output_state& t = text_output;
  put_line("Debut");
  const std::string first_line = on(1);
  put(t.standard_error, "err");
  const std::string error_text = on(2);
  const std::string long_line(5000, 'x');
  put_line(long_line);
  for (int n = 0; n < 80; ++n) put_line("");
  put("   1 - ");
  const std::string to_input = raised_by([&] { put(t.standard_input, "x"); });
  const std::string before_cleanup = on(1);
  close_open_channels();
  const std::string out = on(1), err = on(2);
  const std::string to_output = raised_by([] { put("x"); });
  const std::string to_error = raised_by([&] { put(t.standard_error, "x"); });
  std::fputs("after", stdout);
  const std::string after = on(1);
  restore();

  const std::string lines = "Debut\n" + long_line + "\n" + std::string(80, '\n');
  EXPECT_EQ(first_line, "Debut\n");
  EXPECT_EQ(error_text, "err");
  EXPECT_EQ(to_input, "ADA.IO_EXCEPTIONS.MODE_ERROR : s-fileio:181");
  EXPECT_EQ(before_cleanup, lines + "   1 - ");
  EXPECT_EQ(out, lines + "   1 - \n");
  EXPECT_EQ(err, "err\n");
  EXPECT_EQ(to_output, "ADA.IO_EXCEPTIONS.STATUS_ERROR : s-fileio:179");
  EXPECT_EQ(to_error, "ADA.IO_EXCEPTIONS.STATUS_ERROR : s-fileio:179");
  EXPECT_EQ(after, lines + "   1 - \nafter");
}

// The clean-up takes standard error before standard output: when standard error's line end
// fails, standard output's unfinished line is left as it is. With nothing written, the clean-up
// writes nothing.
TEST_F(StandardChannels, CleanUpCompletesStandardErrorFirst) {
  prepare_standard_channels();
  close_open_channels();
  const std::string untouched = on(1) + on(2);
  prepare_standard_channels();
  put(text_output.standard_error, "e");
  put("o");
  faulty_clib::reset({.fail_report_byte = 1});
  const std::string raised = raised_by(close_open_channels);
  const std::string out = on(1), err = on(2);
  restore();

  EXPECT_EQ(untouched, "");
  EXPECT_EQ(raised, "ADA.IO_EXCEPTIONS.DEVICE_ERROR : a-textio:1110");
  EXPECT_EQ(out, "o");
  EXPECT_EQ(err, "e");
}

}  // namespace
