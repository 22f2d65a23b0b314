// The displays a window program is started with to show that one it cannot open leaves it
// running without a window, and that one it can open gives it its window: a stale display, a
// socket nobody answers on, a real X server refusing it for want of its cookie, the same server
// accepting it. Shared by the tests of tv_cache and zelhubd, which run their own program on
// each; the cases with an X server are passed over where Xvfb is not installed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/fakedisplay.h"
#include "tests/platform/xvfb.h"

namespace unopenable {

struct Case {
  const char* what;
  std::string display;
  std::string authority;
  bool needsX;
  bool window;  // whether the program is to show its window
};

// The displays and the X server the cases name; the server's files go in dir.
class Displays {
 public:
  explicit Displays(const std::filesystem::path& dir) : dir_(dir), server_(dir) {}

  // The cases, with "no display" first when asked.
  std::vector<Case> Cases(bool withNone) const {
    std::vector<Case> cases;
    if (withNone) cases.push_back({"no display", "", "", false, false});
    cases.push_back({"a stale display", fakedisplay::Stale(), "", false, false});
    cases.push_back({"a socket nobody listens on", dead_.name(), "", false, false});
    cases.push_back({"an X server refusing it for want of its cookie", server_.name(),
                     (dir_ / "none").string(), true, false});
    cases.push_back({"an X server accepting it", server_.name(), server_.authority(), true, true});
    return cases;
  }

  // Calls run(c) for each case this machine can give, under its trace; false when one was
  // passed over for want of Xvfb.
  template <class Run>
  bool ForEach(bool withNone, Run run) const {
    bool all = true;
    for (const Case& c : Cases(withNone)) {
      SCOPED_TRACE(c.what);
      if (c.needsX && !server_.ok()) {
        all = false;
        continue;
      }
      run(c);
      if (::testing::Test::HasFatalFailure()) break;
    }
    return all;
  }

 private:
  std::filesystem::path dir_;
  fakedisplay::DeadX dead_;
  xvfb::Server server_;
};

}  // namespace unopenable
