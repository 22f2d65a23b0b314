// FEIV: message headers kept by value in a Pile, diagnostics printed on stderr.
#include "edigeo/feiv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "edigeo/pile.h"

namespace {

constexpr const char* FeivOwnName = "FEIV (PrintError)";
constexpr const char* FeivSeverityNames[] = {"WARNING", "FATAL"};

enum FeivMessage : int {
  FeivNotInitialised = 1,
  FeivHeaderFailed = 2,
  FeivUnknownRank = 3,
  FeivBadDisplay = 4,
  FeivBadHandling = 5,
  FeivBadSeverity = 6,
  FeivNameTooLong = 7,
};

struct FeivState {
  Pile headers;
  bool ready = false;
};

FeivState feiv;

void FeivPrint(const char* name, int severity, int number, const char* text) {
  std::fprintf(stderr, "%s %s C ERROR(%d):\n\n%s\n\n", name, FeivSeverityNames[severity], number,
               text);
  std::fflush(stderr);
}

// Header 1 does not exist before FeivInit, so this message bypasses PrintError.
void FeivReportNotInitialised() {
  FeivPrint(FeivOwnName, FeivWarning, FeivNotInitialised, FeivMessageTable[FeivNotInitialised - 1]);
}

void FeivReport(int number) { PrintError(1, FeivWarning, number, FeivMessageTable[number - 1]); }

void FeivHeaderInit(FeivHeader* header, const char* name) {
  std::memset(header, 0, sizeof *header);
  if (name != nullptr) std::memcpy(header->name, name, std::strlen(name) + 1);
  header->handling[FeivWarning] = FeivContinue;
  header->handling[FeivFatal] = FeivExit;
}

// Fetches a header of rank 2 or above that is in use; reports message 3 otherwise.
bool FeivGetUserHeader(unsigned rank, FeivHeader* header) {
  if (PileGet(&feiv.headers, rank, header) == 0 || header->released != 0) {
    FeivReport(FeivUnknownRank);
    return false;
  }
  return true;
}

}  // namespace

void FeivInit() {
  if (feiv.ready) return;
  PileInit(&feiv.headers, sizeof(FeivHeader));
  FeivHeader own;
  FeivHeaderInit(&own, FeivOwnName);
  if (PilePush(&feiv.headers, &own) == 0) {
    FeivPrint(FeivOwnName, FeivFatal, 0, "Initialisation des erreurs FEIV impossible.");
    std::exit(1);
  }
  feiv.ready = true;
}

void FeivTerminate() {
  if (!feiv.ready) return;
  PileClear(&feiv.headers);
  feiv.ready = false;
}

unsigned FeivCreateHeader(const char* name) {
  if (!feiv.ready) {
    FeivReportNotInitialised();
    return 0;
  }
  if (name != nullptr && strnlen(name, FeivMaxNameLength + 1) > FeivMaxNameLength) {
    FeivReport(FeivNameTooLong);
    return 0;
  }
  FeivHeader header;
  FeivHeaderInit(&header, name);
  const auto count = static_cast<unsigned>(feiv.headers.count);
  FeivHeader existing;
  for (unsigned rank = 2; rank <= count; ++rank) {
    if (PileGet(&feiv.headers, rank, &existing) == 1 && existing.released != 0) {
      PileSet(&feiv.headers, rank, &header);
      return rank;
    }
  }
  const int added = PilePush(&feiv.headers, &header);
  if (added == 0) {
    FeivReport(FeivHeaderFailed);
    return 0;
  }
  return static_cast<unsigned>(added);
}

void FeivDeleteHeader(unsigned rank) {
  if (!feiv.ready) {
    FeivReportNotInitialised();
    return;
  }
  if (rank == 1) return;
  FeivHeader header;
  if (PileGet(&feiv.headers, rank, &header) == 0) {
    FeivReport(FeivUnknownRank);
    return;
  }
  if (header.released != 0) FeivReport(FeivUnknownRank);
  if (rank == static_cast<unsigned>(feiv.headers.count)) {
    PilePopBack(&feiv.headers, &header);
    return;
  }
  if (header.released != 0) return;
  FeivHeaderInit(&header, nullptr);
  header.released = 1;
  PileSet(&feiv.headers, rank, &header);
}

void FeivSetDisplay(unsigned rank, int display) {
  if (!feiv.ready) {
    FeivReportNotInitialised();
    return;
  }
  if (rank == 1) return;
  FeivHeader header;
  if (!FeivGetUserHeader(rank, &header)) return;
  if (display != 0 && display != 1) {
    FeivReport(FeivBadDisplay);
    return;
  }
  header.silent = display;
  PileSet(&feiv.headers, rank, &header);
}

void FeivSetHandling(unsigned rank, int severity, int handling, FeivHandler handler) {
  if (!feiv.ready) {
    FeivReportNotInitialised();
    return;
  }
  if (rank == 1) return;
  FeivHeader header;
  if (!FeivGetUserHeader(rank, &header)) return;
  if (severity != FeivWarning && severity != FeivFatal) {
    FeivReport(FeivBadSeverity);
    return;
  }
  switch (handling) {
    case FeivContinue:
    case FeivExit: header.handler[severity] = nullptr; break;
    case FeivCallHandler: header.handler[severity] = handler; break;
    default: FeivReport(FeivBadHandling); return;
  }
  header.handling[severity] = handling;
  PileSet(&feiv.headers, rank, &header);
}

void PrintError(unsigned rank, int severity, int number, const char* text) {
  if (!feiv.ready) {
    FeivReportNotInitialised();
    return;
  }
  FeivHeader header;
  if (PileGet(&feiv.headers, rank, &header) == 0 || header.released != 0) {
    FeivReport(FeivUnknownRank);
    return;
  }
  if (severity != FeivWarning && severity != FeivFatal) {
    FeivReport(FeivBadSeverity);
    return;
  }
  if (header.silent == 0) FeivPrint(header.name, severity, number, text != nullptr ? text : "");
  if (header.handling[severity] == FeivExit) {
    FeivTerminate();
    std::exit(number);
  }
  if (header.handler[severity] != nullptr) header.handler[severity]();
}

std::string FeivFormat(const char* format, std::va_list args) {
  std::va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(size));
  }
  return text;
}
