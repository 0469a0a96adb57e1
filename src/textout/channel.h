// Text channels over the C streams, with their column, line and page counters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

using count = std::int32_t;           // 0 .. 2147483647
using positive_count = std::int32_t;  // 1 .. 2147483647
using field = std::uint8_t;           // 0 .. 255: widths, fore, aft and exp
using number_base = int;              // 2 .. 16

enum class file_mode { in_file, out_file };

struct text_channel {
  std::FILE* stream;
  file_mode mode;
  bool is_open;
  // The clean-up closes no C stream at all, standard or not.
  // Kept for the run-time's structure: nothing in the program reads it.
  bool is_standard;
  count page;
  count line;
  count col;
  count line_length;  // 0: unbounded
  count page_length;  // 0: unbounded
  text_channel* next_open;
};

// The text output's process-wide state. Its value-initialized state, `{}`, is the one the program
// is loaded with: no channel open, none current.
struct text_output_state {
  text_channel standard_input;
  text_channel standard_output;
  text_channel standard_error;
  text_channel* current_output;
  // The current input and error channels: set at start-up and cleared by the clean-up like
  // current_output.
  // Kept for the run-time's structure: nothing in the program reads them.
  text_channel* current_input;
  text_channel* current_error_channel;
  text_channel* open_channels;  // most recently opened first
};
extern text_output_state text_output;

// Output on current_output.
void put(std::string_view item);
void put_line(std::string_view item);
void new_line(positive_count spacing = 1);
// Places a finished number image so that it is never split across lines.
void put_item(std::string_view image);

// The same operations on a given channel.
void put(text_channel& channel, std::string_view item);
void put_line(text_channel& channel, std::string_view item);
void new_line(text_channel& channel, positive_count spacing = 1);
void put_item(text_channel& channel, std::string_view image);

// Opens a channel over a C stream and puts it at the head of the list of open channels.
void open_channel(text_channel& channel, std::FILE* stream, file_mode mode, bool is_standard);

// Start-up: the three standard channels, standard output and standard error unbuffered.
void prepare_standard_channels();
// End of run: completes every open channel (an unfinished output line gets its terminator) and
// takes it off the list. Standard channels keep their C streams open.
void close_open_channels();
// End of run: closes the channels opened while the program ran; this program opens none.
void finalize_channel_controller();
