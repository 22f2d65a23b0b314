#include "cache/qcmes.h"

#include <atomic>
#include <chrono>
#include <map>
#include <vector>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cache/qcfilelog.h"
#include "cache/qclock.h"
#include "cache/qcmeslist.h"
#include "cache/qcmsg.h"
#include "cache/qcres.h"
#include "platform/platform.h"

namespace {

// A line written lately: when it was first written in its second, and how often it came again.
struct Recent {
  std::chrono::steady_clock::time_point first;
  int repeats = 0;
};

constexpr auto kRepeatWindow = std::chrono::seconds(1);
constexpr std::size_t kRecentLines = 256;

struct MesState {
  std::atomic<bool> logOn{true};
  int catalogue = -1;
  int set = 0;
  std::ostream* windowLog = nullptr;
  std::ostream* fileLog = nullptr;
  std::map<std::string, Recent> recent;
} g;

bool IsPlaceholderLetter(char c) { return c == 'A' || c == 'I' || c == 'D' || c == 'R'; }

// The count of every line folded since it was last written, under QCLock(): a count is never
// held back behind another line. Lines whose second is over are forgotten (all of them when
// forgetAll); the others go on folding their repeats within their second.
std::vector<std::string> TakeRepeats(std::chrono::steady_clock::time_point now, bool forgetAll) {
  std::vector<std::string> lines;
  for (auto it = g.recent.begin(); it != g.recent.end();) {
    if (it->second.repeats > 0) {
      // The line is already log-safe: it goes in as it stands.
      const std::string format =
          QCMes::ConvertPlaceholders(MsgGetText(g.catalogue, g.set, kQCMesRepeated, "$A$ (+$I$)"));
      const QCMesArg args[] = {QCMesArg::Verbatim(it->first), it->second.repeats};
      lines.push_back(QCMes::FormatArgs(format, args));
      it->second.repeats = 0;
    }
    if (forgetAll || now - it->second.first >= kRepeatWindow)
      it = g.recent.erase(it);
    else
      ++it;
  }
  return lines;
}

}  // namespace

std::string QCLogSafe(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0) || b == '\\') {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

void QCMesArg::AppendTo(std::string& out) const {
  if (const auto* text = std::get_if<std::string>(&value_)) {
    out += *text;
    return;
  }
  // Large enough for any double in "%f" form: 309 digits, point and six decimals.
  char buffer[400];
  std::to_chars_result r;
  if (const auto* number = std::get_if<int>(&value_))
    r = std::to_chars(buffer, buffer + sizeof buffer, *number);
  else
    r = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value_),
                      std::chars_format::fixed, 6);
  if (r.ec == std::errc()) out.append(buffer, r.ptr);
}

std::string QCMes::ConvertPlaceholders(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool dropNextDollar = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '$') {
      out += c;
      continue;
    }
    if (dropNextDollar) {
      dropNextDollar = false;
      continue;
    }
    if (i + 1 < text.size() && IsPlaceholderLetter(text[i + 1])) {
      const char letter = text[i + 1];
      if (i + 2 < text.size() && text[i + 2] == '$') {
        out += letter == 'A' ? "%s" : letter == 'I' ? "%d" : "%f";
        i += 2;
      } else {
        // "$" and the letter stay; the next "$" of the text goes.
        out += '$';
        out += letter;
        ++i;
        dropNextDollar = true;
      }
      continue;
    }
    out += c;
  }
  return out;
}

std::string QCMes::FormatArgs(const std::string& format, std::span<const QCMesArg> args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    const char conversion = format[i + 1];
    if (conversion == '%') {
      out += '%';
      ++i;
    } else if (conversion == 's' || conversion == 'd' || conversion == 'i' || conversion == 'f') {
      if (next < args.size()) args[next++].AppendTo(out);
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

void QCMes::Init(const char* catalogue, const char* moduleCode, std::ostream* windowLog,
                 std::ostream* fileLog) {
  std::lock_guard<std::mutex> hold(QCLock());
  g.catalogue = MsgOpenAndKeep(catalogue);
  g.windowLog = windowLog;
  g.fileLog = fileLog;
  g.set = MsgSetOfCode(moduleCode, 1);
}

void QCMes::FlushRepeats() {
  std::lock_guard<std::mutex> hold(QCLock());
  const std::vector<std::string> repeats = TakeRepeats(std::chrono::steady_clock::now(), true);
  if (!g.logOn || g.windowLog == nullptr) return;
  for (const std::string& line : repeats) {
    *g.windowLog << line;
    g.windowLog->flush();
  }
}

void QCMes::Term() {
  FlushRepeats();
  std::lock_guard<std::mutex> hold(QCLock());
  if (g.catalogue >= 0) MsgCloseCatalogue(g.catalogue);
  g.catalogue = -1;
  g.windowLog = nullptr;
  g.fileLog = nullptr;
}

void QCMes::DisableLog() {
  // Under the lock that folds lines: a line folded after the last flush would lose its count.
  std::lock_guard<std::mutex> hold(QCLock());
  const std::vector<std::string> repeats = TakeRepeats(std::chrono::steady_clock::now(), true);
  if (g.logOn && g.windowLog != nullptr) {
    for (const std::string& line : repeats) {
      *g.windowLog << line;
      g.windowLog->flush();
    }
  }
  g.logOn = false;
}

void QCMes::LogFile(const std::string& line) {
  int failure = 0;
  {
    std::lock_guard<std::mutex> hold(QCLock());
    if (g.fileLog == nullptr) return;
    *g.fileLog << line << '\n';
    g.fileLog->flush();
    if (g.fileLog->good()) return;
    failure = errno != 0 ? errno : EIO;
    g.fileLog = nullptr;
  }
  QCMes lost(kQCMesError, kQCMesFileLog, kQCFileLogName, failure,
             std::string(std::strerror(failure)));
  lost.SetWhere("QCMes", __LINE__);
  lost.Log();
}

void QCMes::Build(std::span<const QCMesArg> args) {
  const QCMesArg number[] = {number_};
  const std::string defaultText = FormatArgs(QCResString(kQCResDefaultMessage), number);
  std::string format;
  {
    std::lock_guard<std::mutex> hold(QCLock());
    format = ConvertPlaceholders(MsgGetText(g.catalogue, g.set, number_, defaultText.c_str()));
  }
  text_ = FormatArgs(format, args);
}

void QCMes::SetWhere(const char* source, int line) {
  source_ = source != nullptr ? source : "";
  line_ = line;
}

void QCMes::Log() const {
  if (!g.logOn) return;
  std::lock_guard<std::mutex> hold(QCLock());
  if (!g.logOn || g.windowLog == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (auto it = g.recent.find(text_);
      it != g.recent.end() && now - it->second.first < kRepeatWindow) {
    ++it->second.repeats;
    return;
  }
  // The counts of folded lines come before the line that follows them.
  std::vector<std::string> lines = TakeRepeats(now, g.recent.size() >= kRecentLines);
  g.recent.insert_or_assign(text_, Recent{now, 0});
  lines.push_back(text_);
  for (const std::string& line : lines) {
    *g.windowLog << line;
    g.windowLog->flush();
  }
}
