// Output stage of the EDIGeO to FED direction: the stage's order and messages, the record
// numbers and the header of object records, and the complex objects.
#include "translator/eawrite.h"

#include <cstdio>
#include <deque>
#include <new>

#include "objbase/db.h"
#include "session/session.h"
#include "translator/eaattr.h"
#include "translator/easplit.h"
#include "translator/eastate.h"
#include "translator/eatemp.h"

namespace {

// The numbers' texts live here; the string map keeps pointers to them.
struct {
  std::deque<std::string> numbers;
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
  if (UtTableSearch(key.c_str(), nullptr, kUtFind) != nullptr) return -1;
  try {
    g.numbers.push_back(std::to_string(g.numbers.size() + 1));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (UtTableSearch(key.c_str(), &g.numbers.back(), kUtEnter) == nullptr) {
    g.numbers.pop_back();
    return -1;
  }
  number = g.numbers.back();
  return 0;
}

std::string EaNumberNext() { return std::to_string(g.numbers.size() + 1); }

const std::string* EaNumberFind(const std::string& key) {
  UtTableEntry* entry = UtTableSearch(key.c_str(), nullptr, kUtFind);
  return entry != nullptr ? static_cast<const std::string*>(entry->data) : nullptr;
}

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
      failure = Report(-345, {number});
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
  if (FedOpenOutput(base.c_str(), "E") != 0) return Report(-700, {base});
  // Until the stage is over, the files are the run's to remove: a stage that stops early or a
  // fatal signal leaves no FED file that looks complete.
  const std::string files[] = {base + ".ASC", base + ".RLT"};
  for (const std::string& file : files) SesAddOutputFile(file);
  g.numbers.clear();
  int size = EaSplitCounters().numbered;
  int result = 0;
  if (UtTableCreate(size > 0 ? size : 1) != 1) {
    SesReportError(kSesNoMemory);
    result = kSesReported;
  } else {
    result = WriteAll();
  }
  EaTempCloseAll();
  UtTableDestroy();
  g.numbers.clear();
  if (FedCloseOutput() != 0) result = Report(-701, {base});
  if (result != 0) {
    for (const std::string& file : files) std::remove(file.c_str());
  }
  SesKeepOutputFiles();
  return result;
}
