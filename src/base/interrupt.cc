/*
 * Splits an interruption in two: the handler only stores the signal number, and interrupted()
 * later builds the report from the state the scope objects keep and throws it as a RunEnd.
 */
#include "base/interrupt.h"

#include <string>

#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo {

volatile std::sig_atomic_t g_interrupt_signal = 0;

namespace {
extern "C" void on_signal(int sig) { g_interrupt_signal = sig; }

const char* g_waiting_for = nullptr;  // the run's own thread only
int g_writing = 0;                    // the run's own thread only
}  // namespace

WaitingAtConsole::WaitingAtConsole(const char* what) : earlier_(g_waiting_for) {
  g_waiting_for = what;
}
WaitingAtConsole::~WaitingAtConsole() { g_waiting_for = earlier_; }

// A count, so nested objects work.
WritingFiles::WritingFiles() { ++g_writing; }
WritingFiles::~WritingFiles() { --g_writing; }

void install_interrupt_handlers() { port::catch_interrupts(on_signal); }

void interrupted() {
  // Read once, so text and status agree if another signal arrives.
  int sig = g_interrupt_signal;
  std::string text = std::string(program_name()) + ": interrupted by " + port::interrupt_name(sig);
  if (g_waiting_for)
    text += std::string(" while waiting for ") + g_waiting_for;
  else if (g_writing > 0)
    text += "; the file being written was removed";
  // SIGINT, 2, gives status 130.
  throw RunEnd{128 + sig, text, {}};
}

}  // namespace zarvo
