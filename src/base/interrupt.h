// Clean interruption: SIGINT, SIGTERM and SIGHUP set a flag that the run
// checks at safe points (every block read, every output row); the check ends
// the run like any other failure, so files are closed, unfinished output
// files are removed and the exit status is 128 + the signal number.
#ifndef ZARVO_BASE_INTERRUPT_H_
#define ZARVO_BASE_INTERRUPT_H_

#include <csignal>
#include <functional>
#include <thread>

namespace zarvo {

extern volatile std::sig_atomic_t g_interrupt_signal;

/// Installs the handlers (without SA_RESTART, so a blocked read returns).
void install_interrupt_handlers();

[[noreturn]] void interrupted();

/// Starts a helper thread with the interruptions blocked, so that they
/// always reach the run's own thread (and interrupt its reads).
std::thread start_helper_thread(std::function<void()> body);

/// Ends the run when a signal has arrived.
inline void check_interrupt() {
  if (g_interrupt_signal != 0) interrupted();
}

}  // namespace zarvo

#endif  // ZARVO_BASE_INTERRUPT_H_
