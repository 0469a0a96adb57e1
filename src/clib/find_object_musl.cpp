// Linked into the programs on musl alone. The unwinder that raises the run-time's errors
// (libgcc_eh, built for glibc) looks up the unwind table of an address that its registry of
// tables does not hold with glibc's _dl_find_object, and has no other way to find one: without
// this function the link fails. musl has none, but it has dl_iterate_phdr, which lists each
// loaded object's program headers: the object whose loadable segment holds the address is the
// one, and its PT_GNU_EH_FRAME segment is the table.
//
// A static program's start files register its own table at start-up, so the unwinder finds every
// frame of the run-time there first; this lookup answers for any other address.
#include "clib/find_object_musl.h"

#include <elf.h>
#include <link.h>

#include <cstdint>

namespace {

struct lookup {
  std::uintptr_t pc;
  found_object* result;
};

#if defined(__i386__)
// The base of the data-relative encodings is the object's global offset table, which the dynamic
// section names; a program linked statically without one has none.
void* data_base(const dl_phdr_info& info) {
  for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
    if (info.dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
    auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
    for (; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_PLTGOT) return reinterpret_cast<void*>(entry->d_un.d_ptr);
    }
  }
  return nullptr;
}
#endif

int find_in(dl_phdr_info* info, std::size_t, void* data) {
  auto& wanted = *static_cast<lookup*>(data);
  const ElfW(Phdr)* segment = nullptr;
  const ElfW(Phdr)* table = nullptr;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
    if (header.p_type == PT_LOAD && wanted.pc - start < header.p_memsz) segment = &header;
    if (header.p_type == PT_GNU_EH_FRAME) table = &header;
  }
  if (segment == nullptr) return 0;
  found_object& found = *wanted.result;
  found = {};
  found.map_start = reinterpret_cast<void*>(info->dlpi_addr + segment->p_vaddr);
  found.map_end = reinterpret_cast<void*>(info->dlpi_addr + segment->p_vaddr + segment->p_memsz);
  if (table != nullptr) found.eh_frame = reinterpret_cast<void*>(info->dlpi_addr + table->p_vaddr);
#if defined(__i386__)
  found.eh_dbase = data_base(*info);
#endif
  return 1;
}

}  // namespace

extern "C" int _dl_find_object(void* pc, found_object* result) {
  lookup wanted = {reinterpret_cast<std::uintptr_t>(pc), result};
  return dl_iterate_phdr(find_in, &wanted) != 0 ? 0 : -1;
}
