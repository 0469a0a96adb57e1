// The fault handler's stack, in a section of its own. As an ordinary zeroed array it would sit
// among the other variables, and the pages of those on either side of it would be two more than
// they need be: the first page after it holds the C library's variables, which every run touches,
// at the cost of a page fault. The section is writable and takes no room in the file (nobits), so
// the linker places it after every other variable; it starts and ends on a page boundary, so none
// of its pages holds anything else, and a run that takes no fault touches none of them.
#include "platform/fault_stack.h"

static_assert(platform::fault_stack_size == 262144 && platform::fault_stack_size % 4096 == 0,
              "the assembly below reserves 262144 bytes");

// The assembler's '%' in the section type serves every processor ('@' starts a comment on Arm).
__asm__(
    ".pushsection .fault_stack,\"aw\",%nobits\n"
    ".balign 4096\n"
    ".globl aleatab_fault_stack\n"
    ".hidden aleatab_fault_stack\n"
    ".type aleatab_fault_stack, %object\n"
    ".size aleatab_fault_stack, 262144\n"
    "aleatab_fault_stack:\n"
    ".skip 262144\n"
    ".popsection\n");
