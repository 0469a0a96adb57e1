// The C library layer: every service of the C library that the run-time and the channels rely on
// (the standard streams and their writes, the environment, the heap, the end of the process) is
// called through here. The memory routines of <cstring> and <algorithm> are not: they are pure
// computations that no test needs to replace. The platform files call their operating system
// directly, behind platform.h.
//
// Each call is an archive member of its own (one .cpp per call): a test build that defines
// one of them (a write that fails, a block size inflated) links its own, and the library's member
// of that call is never pulled in; the other calls come from the library as they are.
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
// The end of the process without any exit-time processing.
[[noreturn]] void abort();
// The end of the process without exit processing: what was written stays, nothing else runs.
[[noreturn]] void exit_at_once(int status);

}  // namespace clib
