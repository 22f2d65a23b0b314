#include "cache/qclogbuf.h"

std::string QCLogAppend(const std::string& pane, const std::string& batch) {
  std::string text = batch;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return pane.empty() ? text : pane + "\r\n" + text;
}

QCLogStreamBuf::QCLogStreamBuf(Sink sink) : sink_(std::move(sink)) {
  setp(area_, area_ + kPutArea);
}

int QCLogStreamBuf::sync() {
  std::string batch(pbase(), pptr());
  setp(area_, area_ + kPutArea);
  while (!batch.empty() && batch.back() == ' ') batch.pop_back();
  if (sink_) sink_(batch);
  return 0;
}

QCLogStreamBuf::int_type QCLogStreamBuf::overflow(int_type c) {
  sync();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}
