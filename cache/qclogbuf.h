// The window log's stream buffer: the text that QCMes writes and flushes goes, one batch per
// sync, to a callback that the windowing program turns into lines of its log pane; and how a
// pane's text grows by one batch. Holds no window and never blocks on one.
#pragma once

#include <functional>
#include <streambuf>
#include <string>

// A log pane's text after one more batch of log text: one "\r\n" between earlier text and the
// new text (none before the first), trailing blanks of the batch removed.
std::string QCLogAppend(const std::string& pane, const std::string& batch);

// The stream buffer behind the window log: the characters gathered since the last sync go to
// the callback, without trailing blanks, at each sync (and before the put area would overflow).
class QCLogStreamBuf : public std::streambuf {
 public:
  using Sink = std::function<void(const std::string& batch)>;
  explicit QCLogStreamBuf(Sink sink);

 protected:
  int sync() override;
  int_type overflow(int_type c) override;
  int_type underflow() override { return traits_type::eof(); }

 private:
  static constexpr int kPutArea = 2048;
  Sink sink_;
  char area_[kPutArea];
};
