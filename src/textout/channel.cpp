#include "textout/channel.h"

#include <algorithm>

#include "clib/clib.h"
#include "runtime/errors.h"

text_output_state text_output = {};

namespace {

constexpr char line_feed = '\n';
constexpr char form_feed = '\f';

// Lines up to this length leave with their terminator in a single write, as one buffer.
constexpr std::size_t line_buffer_size = 4096;
// Lines up to this length, every line the program writes among them, are joined in a buffer of
// this size instead.
constexpr std::size_t short_line_size = 128;

// Counters are of type count; a line or page longer than that is an overflow, not a wrap.
bool fits(count counter, std::size_t by) {
  return by <= static_cast<std::size_t>(INT32_MAX - counter);
}

[[noreturn]] void counter_overflow() {
  raise_exception(constraint_error, "a-textio: counter overflow");
}

void advance(count& counter, std::size_t by) {
  if (!fits(counter, by)) counter_overflow();
  counter += static_cast<count>(by);
}

// Where a write of `by` bytes takes the column: past the largest count, it stays at the largest,
// and the caller raises the overflow once the write is made.
count column_after(count col, std::size_t by) {
  return fits(col, by) ? col + static_cast<count>(by) : INT32_MAX;
}

text_channel& writable(text_channel* channel) {
  if (channel == nullptr || !channel->is_open) raise_exception(status_error, "s-fileio:179");
  if (channel->mode != file_mode::out_file) raise_exception(mode_error, "s-fileio:181");
  return *channel;
}

// Each write moves the column to `col_after` before the C library is called, and back when the
// write fails. A fault that the program takes for its own may arrive once the C library has
// written and before its result is back here, and the raise leaves this frame for good: the
// column must then say what the device has, so that the completion gives an unfinished line its
// one line end and a finished line none.
void write_block(text_channel& channel, const char* bytes, std::size_t n, count col_after) {
  const count col_before = channel.col;
  channel.col = col_after;
  if (clib::fwrite(bytes, n, 1, channel.stream) != 1) {
    channel.col = col_before;
    raise_exception(device_error, "s-fileio:1037");
  }
}

void put_byte(text_channel& channel, char byte, count col_after, const char* location) {
  const count col_before = channel.col;
  channel.col = col_after;
  if (clib::fputc(static_cast<unsigned char>(byte), channel.stream) == EOF) {
    channel.col = col_before;
    raise_exception(device_error, location);
  }
}

void new_line_unchecked(text_channel& channel, positive_count spacing) {
  if (spacing < 1) raise_exception(constraint_error, "a-textio: spacing below 1");
  for (positive_count k = 0; k < spacing; ++k) {
    put_byte(channel, line_feed, 1, "a-textio:1110");
    advance(channel.line, 1);
    if (channel.page_length != 0 && channel.line > channel.page_length) {
      put_byte(channel, form_feed, 1, "a-textio:1110");
      channel.line = 1;
      advance(channel.page, 1);
    }
  }
}

void put_unchecked(text_channel& channel, std::string_view item) {
  if (item.empty()) return;
  if (channel.line_length == 0) {
    const count col_before = channel.col;
    write_block(channel, item.data(), item.size(), column_after(col_before, item.size()));
    if (!fits(col_before, item.size())) {
      channel.col = col_before;
      counter_overflow();
    }
    return;
  }
  for (char c : item) {
    if (channel.col > channel.line_length) new_line_unchecked(channel, 1);
    const count col_before = channel.col;
    put_byte(channel, c, column_after(col_before, 1), "a-textio:983");
    if (!fits(col_before, 1)) {
      channel.col = col_before;
      counter_overflow();
    }
  }
}

// The line and its terminator joined in a buffer of N bytes, and written in one write. Each size
// has a frame of its own, entered only for the lines it serves: a 4 KiB buffer in every line's
// frame would take the stack a page further down, and every run a page fault more, for a
// 47-byte banner.
template <std::size_t N>
[[gnu::noinline]] void write_joined(text_channel& channel, std::string_view item,
                                    const char* terminator, std::size_t terminator_length) {
  char buffer[N];
  std::copy_n(terminator, terminator_length, std::copy(item.begin(), item.end(), buffer));
  write_block(channel, buffer, item.size() + terminator_length, 1);
}

}  // namespace

void put(text_channel& channel, std::string_view item) {
  put_unchecked(writable(&channel), item);
}

void put_line(text_channel& channel, std::string_view item) {
  text_channel& out = writable(&channel);
  if (out.line_length != 0) {
    put_unchecked(out, item);
    new_line_unchecked(out, 1);
    return;
  }

  // The counters move before the write, so a failed write leaves the line counted (and the
  // column as it was, write_block).
  char terminator[2] = {line_feed, 0};
  std::size_t terminator_length = 1;
  if (out.page_length != 0 && out.line > out.page_length) {
    terminator[terminator_length++] = form_feed;
    out.line = 1;
    advance(out.page, 1);
  } else {
    advance(out.line, 1);
  }

  const std::size_t length = item.size() + terminator_length;
  if (length <= short_line_size) {
    write_joined<short_line_size>(out, item, terminator, terminator_length);
  } else if (length <= line_buffer_size) {
    write_joined<line_buffer_size>(out, item, terminator, terminator_length);
  } else {
    // Too long for the line buffer: the text and its terminator leave in two writes rather than
    // taking heap for a copy. Between them the line is unfinished.
    write_block(out, item.data(), item.size(), column_after(out.col, item.size()));
    write_block(out, terminator, terminator_length, 1);
  }
}

void new_line(text_channel& channel, positive_count spacing) {
  new_line_unchecked(writable(&channel), spacing);
}

void put_item(text_channel& channel, std::string_view image) {
  text_channel& out = writable(&channel);
  if (out.line_length != 0) {
    if (image.size() > static_cast<std::size_t>(out.line_length)) {
      raise_exception(layout_error, "a-tigeau:85");
    }
    if (static_cast<std::int64_t>(out.col) + static_cast<std::int64_t>(image.size()) >
        static_cast<std::int64_t>(out.line_length) + 1) {
      new_line_unchecked(out, 1);
    }
  }
  put_unchecked(out, image);
}

// The operations on current_output; after the end-of-run completion it is none, and writing to it
// is a status error.
void put(std::string_view item) {
  put_unchecked(writable(text_output.current_output), item);
}
void put_line(std::string_view item) {
  put_line(writable(text_output.current_output), item);
}
void new_line(positive_count spacing) {
  new_line_unchecked(writable(text_output.current_output), spacing);
}
void put_item(std::string_view image) {
  put_item(writable(text_output.current_output), image);
}

void open_channel(text_channel& channel, std::FILE* stream, file_mode mode, bool is_standard) {
  channel = text_channel{stream, mode, true, is_standard, 1, 1, 1, 0, 0, text_output.open_channels};
  text_output.open_channels = &channel;
}

void prepare_standard_channels() {
  text_output_state& t = text_output;
  open_channel(t.standard_input, clib::std_in(), file_mode::in_file, true);
  open_channel(t.standard_output, clib::std_out(), file_mode::out_file, true);
  open_channel(t.standard_error, clib::std_err(), file_mode::out_file, true);
  t.current_input = &t.standard_input;
  t.current_output = &t.standard_output;
  t.current_error_channel = &t.standard_error;
  // Every write must reach the operating system when it is made, so that output and a report on
  // standard error arrive in the order written and nothing is held back at exit.
  clib::setvbuf(t.standard_output.stream, nullptr, _IONBF, 0);
  clib::setvbuf(t.standard_error.stream, nullptr, _IONBF, 0);
}

void close_open_channels() {
  text_output_state& t = text_output;
  while (t.open_channels != nullptr) {
    text_channel& channel = *t.open_channels;
    if (t.current_output == &channel) t.current_output = nullptr;
    if (t.current_input == &channel) t.current_input = nullptr;
    if (t.current_error_channel == &channel) t.current_error_channel = nullptr;
    // A failed terminator leaves this channel, and those after it, on the list.
    if (channel.mode == file_mode::out_file && channel.col != 1) new_line_unchecked(channel, 1);
    t.open_channels = channel.next_open;
    channel.next_open = nullptr;
    channel.is_open = false;
  }
}

void finalize_channel_controller() {}
