// Output stage of the EDIGeO to FED direction: the stage's order and messages, the record
// numbers and the header of object records, and the complex objects.
#include "translator/eawrite.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "objbase/db.h"
#include "fed/fed.h"
#include "session/session.h"
#include "translator/eaattr.h"
#include "translator/easplit.h"
#include "translator/eastate.h"
#include "translator/eatemp.h"

namespace {

// The record numbers by key: the n-th key entered is number n, so only the keys are kept, end
// to end in one text, found through an open-addressed table of their ordinals, at most half
// full: about the key's length and 16 bytes a record, where a map of strings took some 150.
class KeyNumbers {
 public:
  void Clear() { *this = KeyNumbers{}; }
  int Count() const { return static_cast<int>(ends_.size()); }
  int Find(std::string_view key) const {
    if (slots_.empty()) return 0;
    for (std::size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == 0) return 0;
      if (Key(slots_[i]) == key) return static_cast<int>(slots_[i]);
    }
  }
  // The key's new number; 0 when it has one already. Throws std::bad_alloc.
  int Enter(std::string_view key) {
    if (Find(key) != 0 || ends_.size() >= INT32_MAX - 1) return 0;
    if (2 * (ends_.size() + 1) > slots_.size()) Grow();
    keys_.append(key);
    ends_.push_back(keys_.size());
    const auto number = static_cast<std::uint32_t>(ends_.size());
    Place(slots_, number);
    return static_cast<int>(number);
  }

 private:
  std::string_view Key(std::uint32_t number) const {
    const std::size_t begin = number > 1 ? ends_[number - 2] : 0;
    return std::string_view(keys_).substr(begin, ends_[number - 1] - begin);
  }
  std::size_t Home(std::string_view key) const {
    return std::hash<std::string_view>{}(key) & (slots_.size() - 1);
  }
  void Place(std::vector<std::uint32_t>& slots, std::uint32_t number) const {
    std::size_t i = std::hash<std::string_view>{}(Key(number)) & (slots.size() - 1);
    while (slots[i] != 0) i = (i + 1) & (slots.size() - 1);
    slots[i] = number;
  }
  void Grow() {
    std::vector<std::uint32_t> slots(slots_.empty() ? 1024 : 2 * slots_.size(), 0);
    for (std::uint32_t number : slots_)
      if (number != 0) Place(slots, number);
    slots_.swap(slots);
  }

  std::string keys_;
  std::vector<std::size_t> ends_;  // where each key ends in keys_, by number - 1
  std::vector<std::uint32_t> slots_;
};

struct {
  KeyNumbers numbers;
} g;

void LogBoth(int number) {
  SesLogError("EA", number);
  SesLogResult("EA", number);
}

int Report(int code, std::vector<SesText> texts) {
  SesReportError(code, texts);
  return kSesReported;
}

// The exchange date yyyymmdd as ddmmyyyy; empty (and so refused) when it is not 8 long.
std::string CreationDate() {
  const std::string& date = EaTheState().exchangeDate;
  if (date.size() != 8) return {};
  return date.substr(6, 2) + date.substr(4, 2) + date.substr(0, 4);
}

// Objects, complex objects, then relations, each stage's message to the logs. Memory that runs
// out anywhere in them ends the stage in progress; the files are closed by the caller.
int WriteAll() {
  int failed = 12;
  try {
    if (EaWriteObjects() != 0) {
      LogBoth(12);
      return kSesReported;
    }
    SesLogResult("EA", 11);
    failed = 14;
    if (EaWriteComplexObjects() != 0) {
      LogBoth(14);
      return kSesReported;
    }
    SesLogResult("EA", 13);
    failed = 16;
    if (EaWriteRelations() != 0) {
      LogBoth(16);
      return kSesReported;
    }
    SesLogResult("EA", 15);
    return 0;
  } catch (const std::bad_alloc&) {
    SesReportError(kSesNoMemory);
    LogBoth(failed);
    return kSesReported;
  }
}

}  // namespace

int EaNumberNew(const std::string& key, std::string& number) {
  int given = 0;
  try {
    given = g.numbers.Enter(key);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (given == 0) return -1;
  number = std::to_string(given);
  return 0;
}

std::string EaNumberNext() { return std::to_string(g.numbers.Count() + 1); }

int EaNumberFind(const std::string& key) { return g.numbers.Find(key); }

std::string EaRecordKey(int ordinal, const std::string& reference) {
  return "D_" + std::to_string(ordinal) + "_" + reference;
}

int EaWriteHeader(const std::string& number, const ParCompo& component) {
  if (FedSetField("NUMERO", number) != 0 || FedSetField("NOM_COMPOSANT", component.code) != 0 ||
      FedSetField("D_CREA", CreationDate()) != 0 || FedSetField("H_CREA", "000000") != 0 ||
      FedSetField("D_MODIF", UtDateNow()) != 0 || FedSetField("H_MODIF", UtTimeNow()) != 0)
    return Report(-345, {number});
  return 0;
}

int EaWriteComplexObjects() {
  int written = 0;
  for (int index = 1;; ++index) {
    int object = 0;
    if (DbClassNthObject(EaClassComplex, index, &object) != 0) return Report(-816, {});
    if (object == 0) break;
    char buffer[81] = {};
    if (DbGetName(object, buffer) != 0) return Report(-807, {"No " + std::to_string(object)});
    std::string name = buffer;
    ParEquivCo* item = nullptr;
    if (int found = EaFindEquivCo(object, name, item); found != 0)
      return found == kEaUndefined ? Report(-804, {name}) : kSesReported;
    ParCompo& compo = *item->compo;
    std::string number;
    if (EaNumberNew(name, number) != 0) return Report(-337, {name});
    std::string orientation = "0";
    int failure = 0;
    if (FedBeginRecord("NL") != 0) {
      failure = Report(-344, {name});
    } else if (EaWriteHeader(number, compo) != 0 ||
               EaWriteAttributes(object, *item, FedPoint{}, 2, orientation) != 0) {
      failure = kSesReported;  // told by either, once
    } else if (FedWriteRecord() != 0) {
      failure = Report(-349, {number});
    }
    if (failure != 0) return Report(-340, {name, compo.code});
    ++compo.mark;
    if (item->objet != nullptr) ++item->objet->mark;
    ++written;
  }
  SesLogResult("TX", 17, {std::to_string(written)});
  return 0;
}

int EaWriteFed() {
  EaTempClear();
  const std::string& base = SesArgs().fedBase;
  if (FedOpenOutput(base.c_str(), "E") != 0) {
    std::string path;
    int error = 0;
    if (FedOpenOutputFailure(&path, &error) == 0) return Report(-700, {base});
    if (error == EEXIST) return Report(-386, {path});
    return Report(-387, {path, SesSystemReason(error)});
  }
  // Until the stage is over, the files are the run's to remove: a stage that stops early or a
  // fatal signal leaves no FED file that looks complete.
  const std::string files[] = {base + ".ASC", base + ".RLT"};
  for (const std::string& file : files) SesAddOutputFile(file);
  SesTestPause("ea-write");
  g.numbers.Clear();
  int result = WriteAll();
  EaTempCloseAll();
  g.numbers.Clear();
  if (FedCloseOutput() != 0) result = Report(-701, {base});
  if (result != 0) {
    for (const std::string& file : files) std::remove(file.c_str());
  }
  SesKeepOutputFiles();
  return result;
}
