#include "base/interrupt.h"

#include <string>

#include "base/run_end.h"
#include "port/platform.h"

namespace zarvo {

volatile std::sig_atomic_t g_interrupt_signal = 0;

namespace {
extern "C" void on_signal(int sig) { g_interrupt_signal = sig; }
}  // namespace

void install_interrupt_handlers() { port::catch_interrupts(on_signal); }

std::thread start_helper_thread(std::function<void()> body) {
  port::block_interrupts(true);
  std::thread t(std::move(body));
  port::block_interrupts(false);
  return t;
}

void interrupted() {
  int sig = g_interrupt_signal;
  throw RunEnd{128 + sig, std::string(program_name()) + ": interrupted by " +
                              port::interrupt_name(sig) + "; the file being written was removed"};
}

}  // namespace zarvo
