// Fuzz target of the FED reader: every input is read as one FED file, record by record, and
// every field of each record is read back through the accessors. Built and run by fuzz/run.sh.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"

namespace {

void ReadBack(FedRecord& record, int kind) {
  std::string text;
  for (int field = kFedFieldName; field <= kFedFieldListLength; ++field) {
    FedGetField(record, kind, field, text);
  }
  std::vector<FedPoint> points(record.points.size());
  FedGetPoints(record, kind, 1, static_cast<int>(points.size()), points.data());
  for (size_t i = 1; i <= record.sections.size(); ++i) {
    for (int field = 1; field <= 3; ++field) {
      FedGetSectionField(record, kind, static_cast<int>(i), field, text);
    }
  }
  for (size_t i = 1; i <= record.reprs.size(); ++i) {
    for (int field = kFedReprFieldType; field <= kFedReprFieldEndY; ++field) {
      FedGetReprField(record, kind, static_cast<int>(i), field, text);
    }
  }
  std::vector<int32_t> list(record.list.size());
  FedGetList(record, kind, static_cast<int>(list.size()), list.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("fed_fuzz", 0);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done == size && FedOpenInput(("/proc/self/fd/" + std::to_string(fd)).c_str()) != -1) {
    FedRecord record;
    int kind = 0;
    int status;
    while ((status = FedNextRecord(&record, &kind)) != kFedEndOfInput) {
      if (status == kFedRecordRead) ReadBack(record, kind);
    }
    FedCloseInput();
  }
  close(fd);
  return 0;
}
