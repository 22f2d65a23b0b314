// Test helper: reads a FED file through the reader's public accessors and prints every record
// as readable text, one value per line, so that whole files compare against golden dumps.
#pragma once

#include <string>
#include <vector>

#include "fed/fed.h"

namespace fedtest {

inline std::string FieldText(int rc, const std::string& text) {
  return rc == 0 ? "\"" + text + "\"" : "rc " + std::to_string(rc);
}

inline std::string DumpRecord(FedRecord record, int kind) {
  std::string out = "record kind " + std::to_string(kind) + "\n";
  std::string text;
  for (int field = 1; field <= 25; ++field) {
    text.clear();
    int rc = FedGetField(record, kind, field, text);
    if (rc == -1) continue;
    out += "  field " + std::to_string(field) + " " + FieldText(rc, text) + "\n";
  }
  if (kind == kFedRepresPa) {
    std::vector<int32_t> list(record.list.size());
    FedGetList(record, kind, static_cast<int>(list.size()), list.data());
    out += "  list";
    for (int32_t n : list) out += " " + std::to_string(n);
    out += "\n";
  }
  for (int i = 1; FedGetSectionField(record, kind, i, 1, text) == 0; ++i) {
    out += "  section " + std::to_string(i);
    for (int field = 1; field <= 3; ++field) {
      FedGetSectionField(record, kind, i, field, text);
      out += " " + text;
    }
    out += "\n";
  }
  if (!record.points.empty()) {
    std::vector<FedPoint> points(record.points.size());
    FedGetPoints(record, kind, 1, static_cast<int>(points.size()), points.data());
    for (const FedPoint& p : points) {
      out += "  point " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
             std::to_string(p.z) + "\n";
    }
  }
  for (const std::string& state : record.states) out += "  state \"" + state + "\"\n";
  for (int i = 1; i <= static_cast<int>(record.reprs.size()); ++i) {
    out += "  repr " + std::to_string(i) + "\n";
    for (int field = 1; field <= 17; ++field) {
      text.clear();
      int rc = FedGetReprField(record, kind, i, field, text);
      if (rc == -1) continue;
      out += "    field " + std::to_string(field) + " " + FieldText(rc, text) + "\n";
    }
  }
  return out;
}

// Every status and record of a file, from FedOpenInput to the end of the input.
inline std::string DumpFile(const std::string& path) {
  std::string out = "open " + std::to_string(FedOpenInput(path.c_str())) + "\n";
  FedRecord record;
  int kind = 0;
  for (int calls = 0; calls < 100000; ++calls) {
    int status = FedNextRecord(&record, &kind);
    if (status == kFedEndOfInput) break;
    if (status == kFedRecordRead) {
      out += DumpRecord(record, kind);
    } else {
      out += "status " + std::to_string(status) + "\n";
    }
  }
  out += "close " + std::to_string(FedCloseInput()) + "\n";
  return out;
}

}  // namespace fedtest
