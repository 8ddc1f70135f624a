/*
 * Makes GET requests through port::http_get, spacing their starts and trying again after failures
 * that may pass. The time of the last start lives in the Fetcher, so the spacing holds across
 * addresses only when one Fetcher makes all the requests.
 */
#include "realtime/fetch.h"

#include <charconv>
#include <cstdlib>
#include <thread>

#include "base/interrupt.h"

namespace zarvo::realtime {

double wait_scale_from_environment() {
  const char* text = std::getenv("ZARVO_REALTIME_WAIT_SCALE");
  if (!text || !*text) return 1;
  double v = 1;
  const char* end = text + std::char_traits<char>::length(text);
  auto [p, ec] = std::from_chars(text, end, v);
  // Written as a negated range so that NaN, which from_chars accepts, also falls back to 1.
  if (ec != std::errc() || p != end || !(v >= 0 && v <= 1)) return 1;
  return v;
}

bool worth_retrying(const port::HttpAnswer& a) {
  return !a.cancelled && (a.timed_out || (a.error.empty() && a.status >= 500 && a.status <= 599));
}

void Fetcher::pause(double seconds) {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
  // Sleeping in slices of 20 ms lets an interruption end a long pause early.
  while (std::chrono::steady_clock::now() < until) {
    check_interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  check_interrupt();
}

port::HttpAnswer Fetcher::get(const std::string& url, int& tries) {
  port::HttpRequest request;
  request.url = url;
  request.user_agent = settings_.user_agent;
  request.connect_timeout = settings_.timeout;
  request.read_timeout = settings_.timeout;
  // Lets an interruption stop a transfer under way; check_interrupt after the call then acts on it
  // before the answer is used.
  request.cancel = [] { return g_interrupt_signal != 0; };
  port::HttpAnswer answer;
  for (tries = 1;; ++tries) {
    // One request a second at most, counted from the start of the last.
    if (sent_) {
      const std::chrono::duration<double> since = std::chrono::steady_clock::now() - last_;
      if (since.count() < settings_.wait_scale) pause(settings_.wait_scale - since.count());
    }
    sent_ = true;
    last_ = std::chrono::steady_clock::now();
    answer = port::http_get(request);
    check_interrupt();
    if (tries == 3 || !worth_retrying(answer)) return answer;
    pause((tries == 1 ? 2.0 : 4.0) * settings_.wait_scale);  // 2 s, then 4 s
  }
}

}  // namespace zarvo::realtime
