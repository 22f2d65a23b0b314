// zelrpcc outputs against golden files made from one description that uses every construct
// (tests/data/zelrpc/regenerate.sh says how they were made and checked), and the agreement of
// client proxies and server stubs on procedure numbers.
#include "zelrpc/compiler/cppgen.h"
#include "zelrpc/compiler/driver.h"
#include "tests/support/pattern.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace rpcc_golden_test {

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(NORVA_TEST_DATA) + "/zelrpc/";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int RunCompiler(std::vector<std::string> args) {
  args.insert(args.begin(), "zelrpcc");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return RpccMain(static_cast<int>(argv.size()), argv.data());
}

class RpccGolden : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("rpcc_golden_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Compiles full.idl with the options into a file of the golden's name.
  std::string Compile(const std::vector<std::string>& options, const std::string& golden) {
    std::vector<std::string> args = options;
    args.push_back(kData + "full.idl");
    args.push_back("-o");
    args.push_back((dir_ / golden).string());
    EXPECT_EQ(RunCompiler(args), 0) << golden;
    return ReadFile(dir_ / golden);
  }

  fs::path dir_;
};

TEST_F(RpccGolden, OutputsMatchTheirGoldenFiles) {
  struct Case {
    std::vector<std::string> options;
    const char* golden;
  } cases[] = {
      {{"-c++", "-server"}, "full_server.h"},
      {{"-client", "-c++"}, "full_client.h"},
      {{"-c++", "-notconnected", "-client"}, "full_client_nc.h"},
      {{"-norva", "-server"}, "full_server_fr.kel"},
      {{"-norva", "-server", "-l", "EN"}, "full_server_en.kel"},
      {{"-norva", "-client", "-l", "FR", "-connected"}, "full_client_fr.kel"},
      {{"-l", "EN", "-norva", "-client", "-notconnected"}, "full_client_en_nc.kel"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    std::string output = Compile(c.options, c.golden);
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, ReadFile(kData + c.golden)) << c.golden;
    // Two OUT parameters that KEL cannot carry, one warning each, in KEL runs only.
    bool kel = std::string(c.golden).ends_with(".kel");
    EXPECT_EQ(warnings, kel ? "OUT not supported in KELOUT not supported in KEL" : "") << c.golden;
  }
}

/* Procedure name to number, as registered by the server glue and as sent by the proxies. */
std::map<std::string, int> Numbers(const std::string& text, const std::string& pattern) {
  std::map<std::string, int> numbers;
  for (const auto& groups : textpattern::Pattern(pattern).FindAll(text))
    numbers[groups[1]] = std::stoi(groups[2]);
  return numbers;
}

TEST_F(RpccGolden, ProxiesAndStubsAgreeOnProcedureNumbers) {
  std::string server = Compile({"-c++", "-server"}, "server.h");
  std::string client = Compile({"-c++", "-client"}, "client.h");
  auto registered = Numbers(server, R"(::svc_(\w+)\), (\d+)\);)");
  auto sent = Numbers(client, R"((\w+)\([^)]*\) \{\n\t\tint numproc = (\d+);)");
  EXPECT_EQ(registered, sent);
  // Shapes has six procedures, so its derived service Solids starts at 6; the unrelated
  // services start again at 0.
  std::map<std::string, int> expected = {
      {"paint", 0},    {"range", 1},  {"sample", 2},  {"add", 3},   {"reset", 4},
      {"describe", 5}, {"volume", 6}, {"corners", 7}, {"clear", 0}, {"late", 0}};
  EXPECT_EQ(registered, expected);
}

TEST(RpccCpp, HeaderGuardUsesTheOutputBaseName) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {
      {"out/calc_rpc.h", "calc_rpc"}, {"calc_rpc.h", "calc_rpc"}, {"a\\b\\Calc.Rpc.h", "Calc.Rpc"},
      {"dir.d/noext", "noext"},       {"x/y\\z.hh", "z"},         {"dir/.h", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(baseName(c.path), c.base) << c.path;
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  emitHeaderGuard(out, "out/calc_rpc.h");
  std::fclose(out);
  EXPECT_EQ(std::string(buffer, size),
            "#ifndef __calc_rpc_H\n#define __calc_rpc_H\n#include \"zelrpc.h\"\n\n");
  std::free(buffer);
}

TEST_F(RpccGolden, InTextParametersAreFreedByTheStubOnly) {
  std::string server = Compile({"-c++", "-server"}, "server.h");
  // char* in parameters are kept (and freed) by the stub, the OUT one and the Flow<char*> one
  // are not.
  EXPECT_NE(server.find("\t\tSvcTextKeeper keep_what(what);\n"), std::string::npos);
  EXPECT_NE(server.find("\t\tSvcTextKeeper keep_name(name);\n"), std::string::npos);
  EXPECT_EQ(server.find("keep_label"), std::string::npos);
  EXPECT_EQ(server.find("keep_tags"), std::string::npos);
}

}  // namespace

}  // namespace rpcc_golden_test
}  // namespace
