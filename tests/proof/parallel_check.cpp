/*
 * Spreads a range of cases over one thread per usable core. The workers take slice numbers from a
 * shared atomic counter until none are left, and merge each tally under a mutex. The calling
 * thread only waits for them and returns the total.
 */
#include "parallel_check.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

unsigned usable_cores() {
  // A CI job or a `taskset` confines the process to some of the machine's cores; a worker for
  // each of the others would only queue behind them.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

check_tally check_in_parallel(std::uint64_t begin, std::uint64_t end, std::uint64_t slice,
                              const range_check& check) {
  // Rounds up to count a short last slice: 25 cases by 10 make 3.
  const std::uint64_t slices = (end - begin + slice - 1) / slice;
  std::atomic<std::uint64_t> next{0};
  std::mutex merge;
  check_tally total;
  std::uint64_t first_failing_slice = slices;

  auto worker = [&] {
    for (std::uint64_t k = next++; k < slices; k = next++) {
      const std::uint64_t from = begin + k * slice;
      const std::uint64_t to = std::min(end, from + slice);
      check_tally part;
      // An exception leaving a thread's function would end the whole process.
      try {
        part = check(from, to);
      } catch (...) {
        part = {1, "an exception escaped the cases " + std::to_string(from) + " .. " +
                       std::to_string(to - 1)};
      }
      const std::lock_guard<std::mutex> hold(merge);
      total.failures += part.failures;
      // Slices finish in any order, so the lowest-numbered failing one supplies the message.
      if (part.failures != 0 && k < first_failing_slice) {
        first_failing_slice = k;
        total.first_failure = part.first_failure;
      }
    }
  };

  const unsigned cores = usable_cores();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < cores; ++t) workers.emplace_back(worker);
  for (std::thread& w : workers) w.join();
  return total;
}
