// The set-up's signal calls, forwarded as they are.
#include "platform/signal_setup.h"

namespace signal_setup {

int sigaction(int signo, const struct sigaction* action) {
  return ::sigaction(signo, action, nullptr);
}

int sigaltstack(const stack_t* stack) {
  return ::sigaltstack(stack, nullptr);
}

int sigprocmask(int how, const sigset_t* set) {
  return ::sigprocmask(how, set, nullptr);
}

}  // namespace signal_setup
