// HTTP through libcurl (Debian's libcurl4, with OpenSSL and its trust
// store).
#include <curl/curl.h>

#include <mutex>

#include "port/http.h"

namespace zarvo::port {
namespace {

// What the callbacks share with http_get through libcurl's user pointers. It lives on http_get's
// stack, which outlasts the transfer, and borrows the request.
struct Transfer {
  const HttpRequest* request;
  std::string body;
  bool too_long = false;
};

// Called by libcurl for each piece of the body. Returning fewer bytes than were handed over makes
// the transfer fail with a write error, and too_long records why.
std::size_t take(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * n;
  // A body of exactly max_bytes passes; the piece that would cross the limit is dropped whole. The
  // bytes are counted after decoding, so a compressed answer is measured by its expanded size.
  if (t->body.size() + bytes > t->request->max_bytes) {
    t->too_long = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, bytes);
  return bytes;
}

// A result other than 0 ends the transfer with CURLE_ABORTED_BY_CALLBACK, from which http_get sets
// cancelled. The function is tested first because calling an empty std::function throws.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->request->cancel && t->request->cancel() ? 1 : 0;
}

}  // namespace

HttpAnswer http_get(const HttpRequest& request) {
  static std::once_flag once;
  // libcurl's global set-up must come before any handle is used; call_once makes threads that
  // arrive together wait for the one doing it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpAnswer answer;
  CURL* curl = curl_easy_init();
  if (!curl) {
    answer.error = "the HTTP client could not be started";
    return answer;
  }
  Transfer t{&request, {}, false};
  // Starts empty, so that an empty message afterwards means libcurl wrote none and the general
  // text for the code is used.
  char message[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves https for http.
  const bool secure = request.url.rfind("https://", 0) == 0;
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its time-outs, which would be unsuitable with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connect_timeout));
  // Less than one byte a second for the read time-out ends the transfer.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.read_timeout));
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // what this libcurl can decode
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // Without this libcurl does not call the progress function, and cancel would go unasked.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  char* type = nullptr;
  // The text belongs to the handle, so it is copied before the cleanup below.
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
    answer.content_type = type;
  answer.body = std::move(t.body);
  // An HTTP error status is no failure here: a 404 received whole leaves error empty, and the
  // caller must look at status.
  if (code != CURLE_OK) {
    answer.timed_out = code == CURLE_OPERATION_TIMEDOUT;
    answer.cancelled = code == CURLE_ABORTED_BY_CALLBACK;
    // Tested first, since the stop made by take reaches this point as a plain write error. With
    // the default limit, 512 << 20 bytes, the message says 512 MiB.
    if (t.too_long)
      answer.error =
          "the answer is longer than " + std::to_string(request.max_bytes >> 20) + " MiB";
    else if (code == CURLE_PARTIAL_FILE)
      answer.error =
          "the answer was cut off (" + std::to_string(answer.body.size()) + " bytes came)";
    else if (answer.timed_out)
      answer.error = "no answer within the time-out (" + std::string(message) + ")";
    else
      answer.error = message[0] ? message : curl_easy_strerror(code);
  }
  curl_easy_cleanup(curl);
  return answer;
}

}  // namespace zarvo::port
