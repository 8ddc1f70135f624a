// Clean interruption: SIGINT, SIGTERM and SIGHUP set a flag that the run
// checks at safe points (every block read, every output row); the check ends
// the run like any other failure, so files are closed, unfinished output
// files are removed and the exit status is 128 + the signal number.
#ifndef ZARVO_BASE_INTERRUPT_H_
#define ZARVO_BASE_INTERRUPT_H_

#include <csignal>

namespace zarvo {

extern volatile std::sig_atomic_t g_interrupt_signal;

/// Installs the handlers (without SA_RESTART, so a blocked read returns).
void install_interrupt_handlers();

[[noreturn]] void interrupted();

/// What the run was doing when an interruption ends it, for its report: a
/// question it was waiting on, or a file being written (which is removed).
/// While an object lives, the run waits at the console for `what` ("the
/// first year"); the earlier one is put back when it goes.
class WaitingAtConsole {
 public:
  explicit WaitingAtConsole(const char* what);
  ~WaitingAtConsole();
  WaitingAtConsole(const WaitingAtConsole&) = delete;
  WaitingAtConsole& operator=(const WaitingAtConsole&) = delete;

 private:
  const char* earlier_;
};
/// While an object lives, the run writes its output files: an interruption
/// removes the one being written (its earlier version stays).
class WritingFiles {
 public:
  WritingFiles();
  ~WritingFiles();
  WritingFiles(const WritingFiles&) = delete;
  WritingFiles& operator=(const WritingFiles&) = delete;
};

/// Ends the run when a signal has arrived.
inline void check_interrupt() {
  if (g_interrupt_signal != 0) interrupted();
}

}  // namespace zarvo

#endif  // ZARVO_BASE_INTERRUPT_H_
