// A log stream for tests that behaves like the window's log pane: every flush closes one line.
#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

class LineCapture : public std::streambuf {
 public:
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(mutex_);
    return lines_;
  }
  bool Contains(const std::string& piece) {
    for (const std::string& line : Lines())
      if (line.find(piece) != std::string::npos) return true;
    return false;
  }

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) pending_ += static_cast<char>(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    std::lock_guard<std::mutex> hold(mutex_);
    lines_.push_back(pending_);
    pending_.clear();
    return 0;
  }

 private:
  std::mutex mutex_;
  std::string pending_;
  std::vector<std::string> lines_;
};
