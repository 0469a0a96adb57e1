// The processor-fault codes the last-chance filter understands. They are the codes of the
// system's original platform; on another platform the seam translates its own faults into them.
#pragma once

#include <cstdint>

namespace fault_code {
inline constexpr std::uint32_t datatype_misalignment = 0x80000002;
inline constexpr std::uint32_t breakpoint = 0x80000003;
inline constexpr std::uint32_t single_step = 0x80000004;
inline constexpr std::uint32_t access_violation = 0xC0000005;
inline constexpr std::uint32_t illegal_instruction = 0xC000001D;
inline constexpr std::uint32_t noncontinuable_exception = 0xC0000025;
inline constexpr std::uint32_t invalid_disposition = 0xC0000026;
inline constexpr std::uint32_t array_bounds_exceeded = 0xC000008C;
inline constexpr std::uint32_t flt_denormal_operand = 0xC000008D;
inline constexpr std::uint32_t flt_divide_by_zero = 0xC000008E;
inline constexpr std::uint32_t flt_inexact_result = 0xC000008F;
inline constexpr std::uint32_t flt_invalid_operation = 0xC0000090;
inline constexpr std::uint32_t flt_overflow = 0xC0000091;
inline constexpr std::uint32_t flt_stack_check = 0xC0000092;
inline constexpr std::uint32_t flt_underflow = 0xC0000093;
inline constexpr std::uint32_t int_divide_by_zero = 0xC0000094;
inline constexpr std::uint32_t int_overflow = 0xC0000095;
inline constexpr std::uint32_t priv_instruction = 0xC0000096;
inline constexpr std::uint32_t stack_overflow = 0xC00000FD;
}  // namespace fault_code

// What the platform tells the filter about a fault: its code and, for an access violation, the
// address whose access failed.
struct fault_record {
  std::uint32_t code;
  std::uintptr_t address;
};
