#include "base/run_end.h"

#include <exception>
#include <new>

namespace zarvo {

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) {
      s += "\\x";
      s += kHex[u >> 4];
      s += kHex[u & 15];
    } else {
      s += c;
    }
  }
  return s;
}

void stop(std::string_view message) { throw RunEnd{kExitStop, printable(message)}; }

void fail(std::string_view where, std::string_view cause) {
  std::string text(program_name());
  text += ": ";
  text += where;
  text += ": ";
  text += cause;
  throw RunEnd{kExitError, printable(text)};
}

std::string place(std::string_view name, long line) {
  std::string s(name);
  if (line > 0) {
    s += ", line ";
    s += std::to_string(line);
  }
  return s;
}

Ending run_guarded(const std::function<int()>& body) {
  Ending e;
  try {
    e.status = body();
  } catch (const RunEnd& end) {
    e.status = end.status;
    e.report = end.text;
  } catch (const std::bad_alloc&) {
    e.status = kExitError;
    e.report = std::string(program_name()) + ": out of memory";
  } catch (const std::exception& ex) {
    e.status = kExitError;
    e.report = std::string(program_name()) + ": internal error: " + ex.what();
  }
  return e;
}

}  // namespace zarvo
