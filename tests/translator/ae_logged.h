// An AE session started in this process in a scratch directory, so that a test can call the
// translator's routines and read the catalogue messages they add to the error log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "session/session.h"

class AeLogged : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    char dirTemplate[] = "/tmp/ae_logged_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
    back_ = fs::current_path();
    fs::current_path(dir_);
    std::ofstream("m.par") << "\n";
    std::ofstream("base.ASC") << "*****\n";
    setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 1);
    static const char* args[] = {"nvt_edigeo", "-s", "AE",     "-p", "m",    "-e",
                                 "E1",         "-l", "LOT001", "-a", "base", nullptr};
    ASSERT_EQ(SesStart(11, const_cast<char**>(args), "test"), 0);
    start_ = ErrorLog().size();
  }
  void TearDown() override {
    SesEnd(0);
    std::filesystem::current_path(back_);
    std::filesystem::remove_all(dir_);
  }
  static std::vector<std::string> ErrorLog() {
    std::ifstream in("E1_echange.err", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Error-log lines added since the session started.
  std::vector<std::string> Logged() const {
    std::vector<std::string> lines = ErrorLog();
    return {lines.begin() + static_cast<long>(start_), lines.end()};
  }
  // The catalogue line of a message, as the log holds it.
  static std::string Line(const char* className, int number,
                          const std::vector<std::string>& params = {}) {
    int set = SesMessageClassNumber(className);
    return params.empty() ? MsgGetText(SesCatalogue(), set, number, " ")
                          : MsgFormatText(SesCatalogue(), set, number, " ", {}, {}, {}, params);
  }

  std::filesystem::path dir_, back_;
  std::size_t start_ = 0;
};
