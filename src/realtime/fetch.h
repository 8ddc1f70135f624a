// Downloads as the survey asks them to be made: at most one request a
// second, up to three tries with a growing pause after a time-out or a
// server's failure (5xx), a user agent naming the program and its version.
#ifndef ZARVO_REALTIME_FETCH_H_
#define ZARVO_REALTIME_FETCH_H_

#include <chrono>
#include <string>

#include "port/http.h"

namespace zarvo::realtime {

struct FetchSettings {
  int timeout = 30;  // seconds: the connect and the read time-outs
  /// The pauses (between requests, before a new try) times this: 1, or
  /// less in the tests (ZARVO_REALTIME_WAIT_SCALE).
  double wait_scale = 1;
  std::string user_agent;
};

/// The wait scale of the environment: ZARVO_REALTIME_WAIT_SCALE, a number
/// from 0 to 1, for the tests only; 1 when it is not set or not such a
/// number.
double wait_scale_from_environment();

class Fetcher {
 public:
  explicit Fetcher(FetchSettings settings) : settings_(std::move(settings)) {}

  /// The answer of the last try (an interruption ends the run). `tries`
  /// says how many were made.
  port::HttpAnswer get(const std::string& url, int& tries);

 private:
  // Waits `seconds` (an interruption ends the run).
  void pause(double seconds);

  FetchSettings settings_;
  bool sent_ = false;
  std::chrono::steady_clock::time_point last_;
};

/// True for an answer worth another try: a time-out or a 5xx status.
bool worth_retrying(const port::HttpAnswer& a);

}  // namespace zarvo::realtime

#endif  // ZARVO_REALTIME_FETCH_H_
