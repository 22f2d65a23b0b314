// The upstream stand-in server as tests use it: it remembers the codes of the requests it served
// (what a client sent, in order) and the lines it logged about refused or failed connections.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/upstream/upstream.h"

struct UpRecord {
  std::mutex mutex;
  std::vector<int> codes;
  std::vector<std::string> lines;
};

class RecordingUpServer : public UpServer {
 public:
  explicit RecordingUpServer(std::string base,
                             std::shared_ptr<UpRecord> record = std::make_shared<UpRecord>())
      : UpServer(std::move(base), Hooks(record)), record_(std::move(record)) {}

  std::vector<int> Requests() {
    std::lock_guard lock(record_->mutex);
    return record_->codes;
  }
  void ClearRequests() {
    std::lock_guard lock(record_->mutex);
    record_->codes.clear();
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(record_->mutex);
    return record_->lines;
  }

 private:
  static UpServerHooks Hooks(const std::shared_ptr<UpRecord>& record) {
    return UpServerHooks{[record](int code) {
                           std::lock_guard lock(record->mutex);
                           record->codes.push_back(code);
                         },
                         [record](const std::string& line) {
                           std::lock_guard lock(record->mutex);
                           record->lines.push_back(line);
                         }};
  }

  std::shared_ptr<UpRecord> record_;
};
