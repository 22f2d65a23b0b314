#include "fed/fed.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "fed/fedparse.h"

namespace {

// The reader's one input, its record being parsed and the tables of the last record read.
FedParseState reader;

void ClearRecord() {
  reader.recordLine = fedyylineno;
  reader.kind = 0;
  reader.refused = false;
  reader.error = FedReadError{};
  reader.textCount = 0;
  reader.record = FedRecord{};
  reader.strays.clear();
  reader.strayNext = 0;
  reader.straysMore = 0;
  reader.strayLastLine = 0;
  reader.sectionFirstPoint = 0;
  reader.points.clear();
  reader.sections.clear();
  reader.states.clear();
  reader.reprs.clear();
  reader.list.clear();
}

// Parses one record; 0, 1 for a syntax error or a refused record, 2 for a stack overflow.
int ParseRecord() {
  ClearRecord();
  int status = 0;
  try {
    status = fedyyparse();
    // The rest of a bad record is skipped so that the next call starts at the next record.
    if (status != 0) {
      while (!reader.recordEnded) fedyylex();
    }
  } catch (const std::bad_alloc&) {
    FedRefuse("m\xE9moire insuffisante");
    reader.endOfInput = true;
    return kFedBadRecord;
  }
  if (status == 0 && reader.refused) status = kFedBadRecord;
  return status;
}

}  // namespace

FedParseState& FedParser() { return reader; }

int32_t FedKeepText(const char* text, size_t length) {
  if (reader.textCount == reader.texts.size()) reader.texts.emplace_back();
  reader.texts[reader.textCount].assign(text, length);
  return static_cast<int32_t>(reader.textCount++);
}

void FedRefuse(const std::string& message) {
  if (reader.refused) return;
  reader.refused = true;
  reader.error.line = reader.recordLine;
  reader.error.reason = message;
  // A line of the record that no rule read is named beside what it led to.
  if (!reader.strays.empty() && message.rfind("ligne ", 0) != 0)
    reader.error.reason += ", ligne " + std::to_string(reader.strays.front().line) + " illisible";
  reader.error.text.assign(fedyytext != nullptr ? fedyytext : "");
  if (reader.error.text.size() > 80) reader.error.text.resize(80);
  // The line where the record starts: a limit is often passed far below it, after the whole
  // record was read. The offending token may be thousands of characters long: its start is
  // enough to find it.
  std::fprintf(stderr, "%s ligne %d\ntexte %.80s\n", reader.error.reason.c_str(), reader.recordLine,
               fedyytext != nullptr ? fedyytext : "");
}

void FedStrayLine(int line, const std::string& start) {
  if (reader.strays.size() < kFedMaxStrays) {
    reader.strays.push_back({line, "ligne illisible hors de tout enregistrement", start});
    return;
  }
  ++reader.straysMore;
  reader.strayLastLine = line;
}

size_t FedReadInput(char* buffer, size_t size) {
  const size_t got = std::fread(buffer, 1, size, reader.in);
  if (got == 0) {
    if (std::ferror(reader.in) && !reader.readFailed) {
      reader.readFailed = true;
      reader.readErrno = errno;
    }
    return 0;
  }
  // Files without CR, the most, are passed on as read.
  const void* firstCr = std::memchr(buffer, '\r', got);
  if (firstCr == nullptr) return got;
  size_t kept = static_cast<size_t>(static_cast<const char*>(firstCr) - buffer);
  for (size_t i = kept; i < got; ++i) {
    if (buffer[i] == '\r' && i + 1 < got && buffer[i + 1] == '\n') continue;
    buffer[kept++] = buffer[i];
  }
  // A CR that ends the block: the next byte tells whether it is the CR of a CR LF.
  if (buffer[kept - 1] == '\r') {
    int next = std::getc(reader.in);
    if (next == '\n') {
      buffer[kept - 1] = '\n';
    } else if (next != EOF) {
      std::ungetc(next, reader.in);
    }
  }
  return kept;
}

int FedOpenInput(const char* path) {
  if (reader.in != nullptr) FedCloseInput();
  reader.in = std::fopen(path, "rb");
  if (reader.in == nullptr) return -1;
  std::fprintf(stderr, "%s\n", path);
  reader.endOfInput = false;
  reader.recordEnded = false;
  reader.finSeen = false;
  reader.finLine = 0;
  reader.afterFin = 0;
  reader.afterFinFirst = 0;
  reader.readFailed = false;
  reader.readErrno = 0;
  reader.reported = false;
  reader.byteOrderMark = false;
  reader.points.reserve(kFedMaxPoints);
  reader.sections.reserve(kFedMaxSections);
  reader.states.reserve(kFedMaxStates);
  reader.reprs.reserve(kFedMaxReprs);
  reader.list.reserve(kFedMaxList);
  fedyyrestart(reader.in);
  fedyylineno = 1;
  // What precedes the first record: normally nothing but the "*****" line.
  return ParseRecord();
}

bool FedInputHadByteOrderMark() { return reader.byteOrderMark; }

int FedLinesAfterFin(int* finLine) {
  if (finLine != nullptr) *finLine = reader.finLine;
  return reader.afterFin;
}

int FedNextRecord(FedRecord* record, int* kind) {
  for (;;) {
    if (reader.in == nullptr) return kFedEndOfInput;
    // The stray lines of the record last read, each told once, after it.
    if (reader.strayNext < reader.strays.size()) {
      reader.error = reader.strays[reader.strayNext++];
      return kFedStrayLine;
    }
    if (reader.straysMore > 0) {
      reader.error = FedReadError{reader.strayLastLine,
                                  std::to_string(reader.straysMore) +
                                      " autres lignes hors de tout enregistrement, illisibles",
                                  ""};
      reader.straysMore = 0;
      return kFedStrayLine;
    }
    if (reader.endOfInput) {
      // How the input ended is told once, by the call that meets the end.
      if (reader.reported) return kFedEndOfInput;
      reader.reported = true;
      if (reader.readFailed) {
        reader.error =
            FedReadError{fedyylineno, std::strerror(reader.readErrno), "", reader.readErrno};
        return kFedReadFailed;
      }
      if (!reader.finSeen) {
        reader.error = FedReadError{fedyylineno, "fin du fichier avant sa ligne FIN", ""};
        return kFedUnfinished;
      }
      if (reader.afterFin > 0) {
        reader.error = FedReadError{reader.afterFinFirst, "lignes apr\xE8s la ligne FIN", ""};
        return kFedAfterFin;
      }
      return kFedEndOfInput;
    }
    int status = ParseRecord();
    if (status != 0) {
      // The lines passed over belong to the refused record.
      reader.strays.clear();
      reader.straysMore = 0;
      return status == 2 ? kFedStackOverflow : kFedBadRecord;
    }
    if (reader.kind == 0) continue;  // an empty record holds nothing to return
    reader.record.line = reader.recordLine;
    reader.record.points = reader.points;
    reader.record.sections = reader.sections;
    reader.record.states = reader.states;
    reader.record.reprs = reader.reprs;
    reader.record.list = reader.list;
    *record = reader.record;
    *kind = reader.kind;
    return kFedRecordRead;
  }
}

int FedCloseInput() {
  if (reader.in == nullptr) return EOF;
  int result = std::fclose(reader.in);
  reader.in = nullptr;
  FedScannerRelease();
  ClearRecord();
  reader.points = {};
  reader.sections = {};
  reader.states = {};
  reader.reprs = {};
  reader.list = {};
  reader.texts = {};
  return result;
}

const FedReadError& FedLastError() { return reader.error; }

void FedSyntaxError(const char* message) {
  // A line that no rule reads is the likely cause of the record's syntax error.
  if (!reader.strays.empty()) {
    FedRefuse("ligne " + std::to_string(reader.strays.front().line) + " illisible");
    return;
  }
  std::string reason = message;
  if (fedyytext != nullptr && *fedyytext != '\0')
    reason += std::string(" pr\xE8s de \xAB ") + std::string(fedyytext).substr(0, 40) + " \xBB";
  FedRefuse(reason);
}
