// The signal calls that the Linux platform's set-up makes, kept apart so that a test program can
// refuse any of them, as a sandbox may: a program that defines these three functions itself is
// linked with its own, and the library's signal_setup.cpp is then left out.
#pragma once

#include <signal.h>

namespace signal_setup {

// The C library's calls as they are, without the old values, which the set-up never needs. Each
// returns 0 on success, -1 when refused.
int sigaction(int signo, const struct sigaction* action);
int sigaltstack(const stack_t* stack);
int sigprocmask(int how, const sigset_t* set);

}  // namespace signal_setup
