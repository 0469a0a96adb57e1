// Linked into the programs on musl alone. The language support library (libsupc++, built for
// glibc) asks glibc's __libc_single_threaded whether the process has one thread, to leave out the
// locking of its reference counts where the processor has no atomic instructions for them (armel).
// musl has no such variable. This program never starts a thread, so the answer is always yes.
extern "C" {
char __libc_single_threaded = 1;
}
