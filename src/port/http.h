// What the programs ask of the system's HTTP client: one GET, its answer
// whole in memory. libcurl on POSIX systems (http_curl.cc), WinHTTP on
// Windows (http_windows.cc). Only http and https addresses are taken; TLS
// certificates and host names are verified by the system's trust store.
#ifndef ZARVO_PORT_HTTP_H_
#define ZARVO_PORT_HTTP_H_

#include <cstddef>
#include <functional>
#include <string>

namespace zarvo::port {

struct HttpRequest {
  std::string url;
  std::string user_agent;
  /// Seconds to wait for the connection, and for the next bytes of the
  /// answer once connected (a server that stops sending).
  int connect_timeout = 30;
  int read_timeout = 30;
  /// Answers longer than this are cut off, and the request fails.
  std::size_t max_bytes = std::size_t{512} << 20;
  /// Asked now and then while the request waits: true ends it (a failure
  /// with `cancelled` set).
  std::function<bool()> cancel;
};

struct HttpAnswer {
  /// The HTTP status (200, 404...), 0 when no answer came.
  int status = 0;
  std::string content_type;
  std::string body;
  /// Empty when the whole answer came; else what went wrong, in the
  /// client's words ("Connection refused", "the answer was cut off"), and
  /// whether the time-out ended it.
  std::string error;
  bool timed_out = false;
  bool cancelled = false;
};

/// Sends a GET and waits for the whole answer (redirects followed, at most
/// five, to http and https addresses only, and from https to https only).
HttpAnswer http_get(const HttpRequest& request);

}  // namespace zarvo::port

#endif  // ZARVO_PORT_HTTP_H_
