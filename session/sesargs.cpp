// The translator's command line: five option pairs in any order, plus note flags.
#include <string>
#include <vector>

#include "session/ses.h"
#include "session/seslock.h"

namespace {

constexpr std::size_t kMaxPath = 128;
constexpr int kPairs = 5;
constexpr char kOptions[kPairs + 1] = "spela";

struct ArgsState {
  SessionArgs args;
} g;

bool IsCodeText(const std::string& text, std::size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// An argument that stands where an option may stand and whose second character is "n".
bool IsNoteFlag(const std::string& arg) { return arg.size() >= 2 && arg[1] == 'n'; }

// Checks one pair and stores its value; logs the pair's message and returns false when it fails.
bool TakePair(const std::string& option, const std::string& value, SessionArgs& a, bool seen[]) {
  char letter = option.size() >= 2 ? option[1] : '\0';
  switch (letter) {
    case 's':
      if (value != "AE" && value != "EA") {
        SesLogError("AR", 2, {value});
        return false;
      }
      a.direction = value;
      break;
    case 'p': {
      std::string file = value + ".par";
      if (file.size() > kMaxPath) {
        SesLogError("AR", 4, {value});
        return false;
      }
      if (SesCheckFile(file.c_str()) != 0) {
        SesLogError("AR", 3, {file});
        return false;
      }
      a.parameterFile = file;
      break;
    }
    case 'e': {
      std::size_t slash = value.rfind('/');
      std::string code = slash == std::string::npos ? value : value.substr(slash + 1);
      std::string dir = slash == std::string::npos ? std::string() : value.substr(0, slash + 1);
      if (!IsCodeText(code, 2)) {
        SesLogError("AR", 6, {code});
        return false;
      }
      if (dir.size() > kMaxPath) {
        SesLogError("AR", 5, {dir});
        return false;
      }
      a.exchangeCode = code;
      a.exchangeDir = dir;
      break;
    }
    case 'l':
      if (!IsCodeText(value, 6)) {
        SesLogError("AR", 7, {value});
        return false;
      }
      a.lot = value;
      break;
    case 'a':
      if (value.size() > kMaxPath) {
        SesLogError("AR", 10, {value});
        return false;
      }
      a.fedBase = value;
      break;
    default: SesLogError("AR", 11, {option, value}); return false;
  }
  for (int i = 0; i < kPairs; ++i)
    if (kOptions[i] == letter) seen[i] = true;
  return true;
}

}  // namespace

const SessionArgs& SesArgs() { return g.args; }

int SesParseCommandLine(int argc, char** argv) {
  SessionArgs a;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() > 2 * kPairs) {
    std::vector<std::string> kept;
    bool optionPlace = true;
    for (const std::string& arg : args) {
      if (optionPlace && IsNoteFlag(arg)) {
        a.noteFlag = 1;
        continue;
      }
      kept.push_back(arg);
      optionPlace = !optionPlace;
    }
    args = std::move(kept);
  }
  if (args.size() != 2 * kPairs) {
    SesLogError("AR", 1, {std::to_string(args.size())});
    return -1;
  }

  bool seen[kPairs] = {};
  for (int i = 0; i < kPairs; ++i)
    if (!TakePair(args[2 * i], args[2 * i + 1], a, seen)) return -1;
  // A repeated option leaves another one out; running without it would guess a value.
  for (int i = 0; i < kPairs; ++i) {
    if (!seen[i]) {
      SesLogError("AR", 8, {std::string("-") + kOptions[i]});
      return -1;
    }
  }

  const std::string thf = "EDIGEO" + a.exchangeCode + ".THF";
  const std::string asc = a.fedBase + ".ASC";
  // What a dead run left goes before the files are looked for, so that its outputs do not stand
  // in the way; the files this run reads are never taken for its.
  if (a.direction == "EA")
    SesRemoveDeadRunFiles({a.parameterFile, thf});
  else
    SesRemoveDeadRunFiles({a.parameterFile, asc, a.fedBase + ".RLT"});
  bool thfPresent = SesCheckFile(thf.c_str()) == 0;
  bool ascPresent = SesCheckFile(asc.c_str()) == 0;
  bool accepted = true;
  auto reject = [&accepted](int number, const std::string& name) {
    SesLogError("AR", number, {name});
    accepted = false;
  };
  if (a.direction == "EA") {
    if (!thfPresent) reject(14, thf);
    if (ascPresent) reject(15, asc);
  } else {
    if (thfPresent) reject(16, thf);
    if (!ascPresent) reject(17, asc);
  }
  g.args = a;
  return accepted ? 0 : -1;
}
