// The C library layer: every call of the C library that the system makes goes through here.
//
// The product links clib.cpp, which forwards each call as it is. A test build links another
// implementation of this same header instead, so that any single write or allocation can be made
// to fail without touching the code above.
#pragma once

#include <cstddef>
#include <cstdio>

namespace clib {

std::FILE* std_in();
std::FILE* std_out();
std::FILE* std_err();

// The result is `count` when every byte was written.
std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
// The result is EOF on failure.
int fputc(int byte, std::FILE* stream);
int setvbuf(std::FILE* stream, char* buffer, int mode, std::size_t size);

const char* getenv(const char* name);
void* malloc(std::size_t size);
void free(void* block);
// The usable size of a block obtained from malloc: at least the size asked for.
std::size_t msize(void* block);

// Exit-time processing (atexit handlers, streams flushed and closed), then the end of the process.
[[noreturn]] void exit(int status);
// The end of the process without exit processing: what was written stays, nothing else runs.
[[noreturn]] void exit_at_once(int status);

}  // namespace clib
