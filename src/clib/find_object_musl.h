// The unwinder's object lookup on musl (find_object_musl.cpp).
#pragma once

// The record the unwinder passes in, as glibc lays it out for this processor. The unwinder reads
// the table's address, and on 32-bit x86 the base of its data-relative encodings.
struct found_object {
  unsigned long long flags;
  void* map_start;
  void* map_end;
  void* link_map;
  void* eh_frame;
#if defined(__i386__)
  void* eh_dbase;
  unsigned int eh_dbase_pad;
#endif
  unsigned long long reserved[7];
};

// 0 when a loaded object holds the address PC, with its segment and its unwind table (null when
// it has none) in *result; -1 when none does.
extern "C" int _dl_find_object(void* pc, found_object* result);
