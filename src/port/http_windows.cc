// HTTP through WinHTTP, the system's own client (its certificate store,
// TLS verified).
#include <windows.h>
#include <winhttp.h>

#include <string>

#include "port/http.h"

namespace zarvo::port {
namespace {

// UTF-8 to UTF-16 in two calls: the first, without a buffer, gives the length, the second fills
// it. Empty text returns early because the conversion call treats a length of zero as an error.
std::wstring wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// The way back, in the same two steps; n counts wide characters, not bytes.
std::string narrow(const wchar_t* w, std::size_t n) {
  if (n == 0) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), s.data(), size, nullptr, nullptr);
  return s;
}

// Socket errors that some WinHTTP implementations pass on as they are.
constexpr DWORD kSocketTimedOut = 10060, kSocketRefused = 10061, kSocketReset = 10054;

bool timed_out(DWORD err) { return err == ERROR_WINHTTP_TIMEOUT || err == kSocketTimedOut; }

// Turns an error code into the words for HttpAnswer::error. Time-outs are taken out first through
// timed_out, so the text and the timed_out flag agree; a code without words of its own keeps its
// number.
std::string error_of(DWORD err) {
  if (timed_out(err)) return "no answer within the time-out";
  switch (err) {
    case kSocketRefused:
      return "the connection was refused";
    case kSocketReset:
      return "the connection was reset or cut";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "the connection could not be made";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "the connection was reset or cut";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "the server's name could not be resolved";
    case ERROR_WINHTTP_SECURE_FAILURE:
      return "the server's certificate could not be verified";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return "not an http or https address";
    case ERROR_WINHTTP_INVALID_URL:
      return "not a valid address";
    default:
      return "WinHTTP error " + std::to_string(err);
  }
}

// Closes a WinHTTP handle on every way out of http_get. The three there are declared session,
// connection, request and so are closed in the opposite order, each before the one it was opened
// from.
struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
};

}  // namespace

HttpAnswer http_get(const HttpRequest& request) {
  HttpAnswer answer;
  // Records the error in answer and returns a copy of it. The early exits return that copy; the
  // read loop calls it for its effect on answer and then adjusts the text.
  auto failed = [&answer](DWORD err) {
    answer.error = error_of(err);
    answer.timed_out = timed_out(err);
    return answer;
  };
  // Must live as long as parts is used, whose pointers lead into this string.
  std::wstring url = wide(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks WinHttpCrackUrl to point at the part inside url
  // instead of copying it. Such parts have no closing zero, so the strings below are built with
  // their lengths.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return failed(GetLastError());
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
    return failed(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The query comes apart from the path: /a?b=1 is split into /a and ?b=1, and both must be in the
  // request.
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  Handle session{WinHttpOpen(wide(request.user_agent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
  if (!session.h) return failed(GetLastError());
  // WinHTTP takes milliseconds: 30 seconds become 30000. The connection's limit also covers
  // resolving the name, and the reading limit also covers sending.
  const int connect_ms = request.connect_timeout * 1000, read_ms = request.read_timeout * 1000;
  WinHttpSetTimeouts(session.h, connect_ms, connect_ms, read_ms, read_ms);
  // The wait for the answer's headers has a time-out of its own.
  DWORD response_ms = static_cast<DWORD>(read_ms);
  WinHttpSetOption(session.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_ms,
                   sizeof response_ms);
  // Redirects are followed by WinHTTP itself, so the rules for them must be set on the session
  // before the request is opened.
  DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  WinHttpSetOption(session.h, WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects);
  DWORD most = 5;
  WinHttpSetOption(session.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &most, sizeof most);
  Handle connection{WinHttpConnect(session.h, host.c_str(), parts.nPort, 0)};
  if (!connection.h) return failed(GetLastError());
  // TLS comes from WINHTTP_FLAG_SECURE, not from the port, so the scheme must be carried over
  // here.
  Handle req{WinHttpOpenRequest(connection.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                WINHTTP_DEFAULT_ACCEPT_TYPES,
                                parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)};
  if (!req.h) return failed(GetLastError());
  // Sending must succeed before the answer is waited for, and the headers can be queried only
  // after WinHttpReceiveResponse has returned.
  if (!WinHttpSendRequest(req.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                          0) ||
      !WinHttpReceiveResponse(req.h, nullptr))
    return failed(GetLastError());

  DWORD status = 0, size = sizeof status;
  // The number flag has the status written as a DWORD instead of text.
  WinHttpQueryHeaders(req.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  answer.status = static_cast<int>(status);
  wchar_t type[256];
  // size is in bytes and goes both ways: the room in the buffer before the call, the length of the
  // text without its closing zero after it. It is therefore set again before each query, and
  // divided by sizeof(wchar_t) for narrow. If the header is absent, content_type stays empty.
  size = sizeof type;
  if (WinHttpQueryHeaders(req.h, WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX, type,
                          &size, WINHTTP_NO_HEADER_INDEX))
    answer.content_type = narrow(type, size / sizeof(wchar_t));
  wchar_t length_text[32];
  size = sizeof length_text;
  // Stays -1 when the server announces no length; the comparison after the loop is then skipped.
  long long expected = -1;
  if (WinHttpQueryHeaders(req.h, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                          length_text, &size, WINHTTP_NO_HEADER_INDEX))
    expected = std::stoll(narrow(length_text, size / sizeof(wchar_t)));

  char buf[65536];
  for (;;) {
    // Asked before each piece of up to 64 KiB; the pieces already read stay in body.
    if (request.cancel && request.cancel()) {
      answer.cancelled = true;
      answer.error = "cancelled";
      return answer;
    }
    DWORD got = 0;
    if (!WinHttpReadData(req.h, buf, sizeof buf, &got)) {
      const DWORD err = GetLastError();
      // Sets the error text and timed_out; for a connection that broke while the body was
      // arriving, the text is then replaced by one that tells how much came.
      failed(err);
      if (err == ERROR_WINHTTP_CONNECTION_ERROR || err == kSocketReset)
        answer.error =
            "the answer was cut off (" + std::to_string(answer.body.size()) + " bytes came)";
      return answer;
    }
    // A successful read of no bytes is how WinHTTP marks the end of the answer.
    if (got == 0) break;
    // Tested before appending, so body never exceeds max_bytes; an answer of exactly that length
    // passes.
    if (answer.body.size() + got > request.max_bytes) {
      answer.error =
          "the answer is longer than " + std::to_string(request.max_bytes >> 20) + " MiB";
      return answer;
    }
    answer.body.append(buf, got);
  }
  // A connection closed early can look like an ordinary end to the loop. If 1000 bytes were
  // announced and 600 came, this is what turns the answer into a failure.
  if (expected >= 0 && static_cast<long long>(answer.body.size()) < expected)
    answer.error = "the answer was cut off (" + std::to_string(answer.body.size()) + " bytes came)";
  return answer;
}

}  // namespace zarvo::port
