#include "textout/channel.h"

#include <gtest/gtest.h>

#include <cstdint>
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

class StandardChannels : public ::testing::Test {
 protected:
  void SetUp() override { text_output = {}; }
  void TearDown() override { text_output = {}; }
};

TEST_F(StandardChannels, PreparedInTheirOrder) {
  prepare_standard_channels();
  const text_output_state& t = text_output;
  EXPECT_EQ(t.open_channels, &t.standard_error);
  EXPECT_EQ(t.standard_error.next_open, &t.standard_output);
  EXPECT_EQ(t.standard_output.next_open, &t.standard_input);
  EXPECT_EQ(t.standard_input.next_open, nullptr);
  EXPECT_EQ(t.current_output, &t.standard_output);
  EXPECT_EQ(t.current_input, &t.standard_input);
  EXPECT_EQ(t.current_error_channel, &t.standard_error);
  for (const text_channel* c : {&t.standard_input, &t.standard_output, &t.standard_error}) {
    EXPECT_TRUE(c->is_standard);
    EXPECT_EQ(c->page, 1);
    EXPECT_EQ(c->line, 1);
    EXPECT_EQ(c->col, 1);
    EXPECT_EQ(c->line_length, 0);
    EXPECT_EQ(c->page_length, 0);
  }
  EXPECT_EQ(t.standard_input.mode, file_mode::in_file);
  EXPECT_EQ(t.standard_output.mode, file_mode::out_file);
  EXPECT_EQ(t.standard_output.stream, stdout);

  // Nothing was written, so the clean-up writes nothing; it leaves no channel open or current.
  close_open_channels();
  EXPECT_EQ(t.open_channels, nullptr);
  EXPECT_EQ(t.current_output, nullptr);
  EXPECT_EQ(t.current_input, nullptr);
  EXPECT_EQ(t.current_error_channel, nullptr);
  for (const text_channel* c : {&t.standard_input, &t.standard_output, &t.standard_error}) {
    EXPECT_FALSE(c->is_open);
    EXPECT_EQ(c->next_open, nullptr);
  }
}

}  // namespace
