// The fault handler's stack, in a section of its own. As an ordinary zeroed array it would sit
// among the other variables, and the pages of those on either side of it would be two more than
// they need be: the first page after it holds the C library's variables, which every run touches,
// at the cost of a page fault. The section is writable and takes no room in the file (nobits), so
// the linker places it after every other variable; it starts and ends on a page boundary, so none
// of its pages holds anything else, and a run that takes no fault touches none of them.
//
// Only the fault handler and the filter run here, one signal frame at a time but for the probe's
// own fault and the few nested faults that the handler lets through before it ends the run (it
// blocks the fault signals until it knows the fault is the program's, so that a storm of sent
// ones nests nothing): the raise jumps back to the stack of the handler region, and the report
// path runs there. So the
// stack is a few signal frames deep, not the report path's depth, and it stays small: all of it
// counts against an address-space or data-size limit from the moment the program is loaded.
#include "platform/fault_stack.h"

static_assert(platform::fault_stack_size == 65536 && platform::fault_stack_size % 4096 == 0,
              "the assembly below reserves 65536 bytes");

// The assembler's '%' in the section type serves every processor ('@' starts a comment on Arm).
__asm__(
    ".pushsection .fault_stack,\"aw\",%nobits\n"
    ".balign 4096\n"
    ".globl aleatab_fault_stack\n"
    ".hidden aleatab_fault_stack\n"
    ".type aleatab_fault_stack, %object\n"
    ".size aleatab_fault_stack, 65536\n"
    "aleatab_fault_stack:\n"
    ".skip 65536\n"
    ".popsection\n");
