/*
 * Runs the driver aleatab_k09 under run_main and returns its exit status.
 */
#include "frame/startup_frame.h"
#include "table/driver.h"

int main(int argc, char** argv, char** envp) {
  return run_main(argc, argv, envp, aleatab_k09);
}
