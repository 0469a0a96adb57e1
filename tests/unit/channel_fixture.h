// A text channel over a temporary file, made current, with the text output's state and the
// failure plan of the C library layer as the program is loaded.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "faulty_clib.h"
#include "textout/channel.h"

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faulty_clib::reset();
    text_output = {};
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    open_channel(channel, file, file_mode::out_file, false);
    text_output.current_output = &channel;
  }
  void TearDown() override {
    std::fclose(file);
    text_output = {};
    faulty_clib::reset();
  }
  // For a table of cases: a new channel over a new file for each.
  void start_afresh() {
    TearDown();
    SetUp();
  }
  // What reached the channel's file, or another one.
  std::string written() { return contents(file); }
  static std::string contents(std::FILE* f) {
    std::fflush(f);
    std::string data;
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF) data += static_cast<char>(c);
    std::fseek(f, 0, SEEK_END);
    return data;
  }
  void expect_counters(count line, count col, count page = 1) {
    EXPECT_EQ(channel.line, line);
    EXPECT_EQ(channel.col, col);
    EXPECT_EQ(channel.page, page);
  }

  text_channel channel;
  std::FILE* file = nullptr;
};
