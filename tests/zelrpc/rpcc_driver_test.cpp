// zelrpcc command line: usage errors, file errors, parse errors with their exit status, and
// which output files a failed run leaves behind.
#include "zelrpc/compiler/driver.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace rpcc_driver_test {

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: zelrpcc [-v] [-l FR|EN] -c++|-norva -client|-server [-connected|-notconnected] "
    "<input> -o <output>\n";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunCompiler(std::vector<std::string> args) {
  args.insert(args.begin(), "zelrpcc");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Outcome outcome;
  outcome.status = RpccMain(static_cast<int>(argv.size()), argv.data());
  outcome.out = testing::internal::GetCapturedStdout();
  outcome.err = testing::internal::GetCapturedStderr();
  return outcome;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RpccDriver : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("rpcc_driver_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    good_ = Write("calc.idl",
                  "#include <stdio.h>\nint helper(int);\n"
                  "svc_class Calc {\nremote:\n  int add(int a, int b);\n  void reset();\n};\n"
                  "static int unrelated = 1;\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  std::string Out(const std::string& name) { return (dir_ / name).string(); }

  fs::path dir_;
  std::string good_;
};

TEST_F(RpccDriver, BadCommandLinesPrintTheUsage) {
  std::string out = Out("o.h");
  std::vector<std::vector<std::string>> cases = {
      {},
      {"-c++", "-client", "-server", good_, "-o", out},
      {"-c++", "-norva", "-client", good_, "-o", out},
      {"-c++", "-c++", "-client", good_, "-o", out},
      {"-c++", "-client", "-connected", "-notconnected", good_, "-o", out},
      {"-c++", "-client", "-notconnected", "-notconnected", good_, "-o", out},
      {"-norva", "-client", "-l", "de", good_, "-o", out},
      {"-norva", "-client", "-l", "EN", "-l", "FR", good_, "-o", out},
      {"-norva", "-client", good_, "-o", out, "-l"},
      {"-c++", "-client", good_, "-o", out, "-o", out},
      {"-c++", "-client", good_, good_, "-o", out},
      {"-client", good_, "-o", out},
      {"-c++", good_, "-o", out},
      {"-c++", "-client", "-o", out},
      {"-c++", "-client", good_},
      {"-c++", "-client", good_, "-o"},
  };
  for (const auto& args : cases) {
    Outcome r = RunCompiler(args);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 1) << shown;
    EXPECT_EQ(r.out, kUsage) << shown;
    EXPECT_FALSE(fs::exists(out)) << shown;
  }
}

TEST_F(RpccDriver, VerboseFlagIsAcceptedAnywhere) {
  for (auto args : std::vector<std::vector<std::string>>{
           {"-v", "-c++", "-client", good_, "-o", Out("a.h")},
           {"-c++", "-client", good_, "-v", "-o", Out("a.h"), "-v"}}) {
    Outcome r = RunCompiler(args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(RpccDriver, ClientHeaderHoldsOnlyTheGuardAndTheProxies) {
  ASSERT_EQ(RunCompiler({"-c++", "-client", good_, "-o", Out("calc_rpc.h")}).status, 0);
  std::string text = ReadFile(Out("calc_rpc.h"));
  EXPECT_EQ(text.rfind("#ifndef __calc_rpc_H\n#define __calc_rpc_H\n#include \"zelrpc.h\"\n\n"
                       "class proxy_Calc : public SvcClient {\n",
                       0),
            0u)
      << text;
  EXPECT_TRUE(text.ends_with("};\n\n#endif\n")) << text;
  EXPECT_EQ(text.find("stdio"), std::string::npos);
  EXPECT_EQ(text.find("unrelated"), std::string::npos);
}

TEST_F(RpccDriver, SyntaxErrorIsPrintedWithItsLineAndFailsTheRun) {
  std::string bad = Write("bad.idl",
                          "\n\n\n\n\n\n\n\nsvc_class Calc {\nremote:\n  int add(int a, int b);\n"
                          "  int sub(int a int b);\n};\n");
  // A server header is written while parsing; it is put in place only when whole, so a make-style
  // build never mistakes a cut one for an up-to-date output, and an earlier one stays as it was.
  std::string earlier = Write("earlier.h", "kept\n");
  for (auto options : std::vector<std::vector<std::string>>{{"-c++", "-server"},
                                                            {"-c++", "-client"},
                                                            {"-norva", "-server"},
                                                            {"-norva", "-client"}}) {
    for (const std::string& output : {Out("bad.out"), earlier}) {
      std::vector<std::string> run = options;
      run.insert(run.end(), {bad, "-o", output});
      Outcome r = RunCompiler(run);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, bad + ":12: syntax error at \"int\"\n");
    }
    EXPECT_FALSE(fs::exists(Out("bad.out"))) << options[0] << options[1];
    EXPECT_EQ(ReadFile(earlier), "kept\n") << options[0] << options[1];
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3)
        << "no temporary file is left";
  }
}

TEST_F(RpccDriver, ProcedureNumbersPastTheRunTimeTableAreRefused) {
  // 40 procedures in a base and 25 in its derived class: the 65th is numbered 64. The error
  // names the line of the class's closing brace.
  auto Procs = [](const char* prefix, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += "  int " + std::string(prefix) + std::to_string(i) + "();\n";
    return text;
  };
  std::string fits = Write("fits.idl", "svc_class Big {\nremote:\n" + Procs("f", 64) + "};\n");
  EXPECT_EQ(RunCompiler({"-c++", "-server", fits, "-o", Out("fits.h")}).status, 0);
  std::string over = Write("over.idl", "svc_class Base {\nremote:\n" + Procs("f", 40) +
                                           "};\nsvc_class Big : public Base {\nremote:\n" +
                                           Procs("g", 25) + "};\n");
  for (const char* side : {"-server", "-client"}) {
    Outcome r = RunCompiler({"-c++", side, over, "-o", Out("over.h")});
    EXPECT_EQ(r.status, 1) << side;
    EXPECT_EQ(r.out, over +
                         ":71: class Big numbers its procedures up to 64, past the 64 procedures "
                         "(0 to 63) the run time serves\n")
        << side;
    EXPECT_FALSE(fs::exists(Out("over.h"))) << side;
  }
}

TEST_F(RpccDriver, BadFieldLineStillCompiles) {
  std::string text = Write("f.idl", "svc_class C {\n  long long n;\nremote:\n  int f();\n};\n");
  Outcome r = RunCompiler({"-norva", "-server", text, "-o", Out("f.kel")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(ReadFile(Out("f.kel")).find("[svcobj], TypeEntier\n)"), std::string::npos);
}

TEST_F(RpccDriver, IoErrorsNameTheFileAndTheSystemsReason) {
  const bool hasFull = fs::exists("/dev/full");
  // Reached through a link of the test's own, so that nothing outside it can be touched.
  if (hasFull) fs::create_symlink("/dev/full", dir_ / "full");
  struct Case {
    const char* what;
    std::string input;
    std::string output;
    std::string error;
  };
  const std::string missing = Out("missing.idl"), noDir = Out("no/such/dir/x.h");
  const std::vector<Case> cases = {
      {"missing input", missing, Out("m.h"), missing + ": No such file or directory\n"},
      {"input is a folder", dir_.string(), Out("d.h"), dir_.string() + ": Is a directory\n"},
      {"output in a missing folder", good_, noDir, noDir + ": No such file or directory\n"},
      {"full device", good_, Out("full"), Out("full") + ": No space left on device\n"},
  };
  for (const Case& c : cases) {
    if (c.what == std::string("full device") && !hasFull) continue;
    for (const char* target : {"-c++", "-norva"}) {
      for (const char* side : {"-client", "-server"}) {
        Outcome r = RunCompiler({target, side, c.input, "-o", c.output});
        EXPECT_EQ(r.status, 1) << c.what << target << side;
        EXPECT_EQ(r.err, c.error) << c.what << target << side;
        EXPECT_EQ(r.out, "") << c.what << target << side;
      }
    }
  }
  // Nothing is left in place of a failed output; a device stays a device.
  EXPECT_FALSE(fs::exists(Out("m.h")));
  EXPECT_FALSE(fs::exists(Out("d.h")));
  if (hasFull) {
    EXPECT_TRUE(fs::is_character_file(Out("full")));
  }
}

TEST_F(RpccDriver, NoOutputIsWrittenOverItsOwnDescription) {
  std::string text = ReadFile(good_);
  for (const char* target : {"-c++", "-norva"}) {
    for (const char* side : {"-client", "-server"}) {
      Outcome r = RunCompiler({target, side, good_, "-o", good_});
      EXPECT_EQ(r.status, 1) << target << side;
      EXPECT_EQ(r.err, good_ + ": same file as the input\n") << target << side;
      EXPECT_EQ(ReadFile(good_), text) << target << side;
    }
  }
}

TEST_F(RpccDriver, ProgramExitStatusIsOneOnFailureAndZeroOnSuccess) {
  std::string program = std::string(NORVA_BINARY_DIR) + "/zelrpc/compiler/zelrpcc";
  std::string quiet = " >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system((program + quiet).c_str())), 1);
  EXPECT_EQ(WEXITSTATUS(std::system(
                (program + " -c++ -client " + good_ + " -o " + Out("ok.h") + quiet).c_str())),
            0);
  EXPECT_TRUE(fs::exists(Out("ok.h")));
}

}  // namespace

}  // namespace rpcc_driver_test
}  // namespace
