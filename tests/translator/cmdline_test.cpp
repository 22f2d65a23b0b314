// nvt_edigeo's command line, run in a scratch directory: rejected lines give the banner and the
// failed-start console lines, status 255 and their "AR" messages in init_echange.err, with a line
// on standard error naming that file; accepted
// lines reach the translation with the values the session parsed.
#include "tests/translator/nvt_run.h"

namespace {
namespace cmdline_test {

namespace {

using nvt::Message;

struct Rejected {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> files;  // created in the working directory first
  std::vector<std::pair<int, std::vector<std::string>>> messages;  // "AR" lines before "AR" 13
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

std::vector<Rejected> RejectedLines() {
  const std::vector<std::string> base = {"m.par", "base.ASC"};
  const std::string p124 = Repeat('p', 124);
  const std::string p125 = Repeat('p', 125);
  const std::string dir128 = "/" + Repeat('d', 126) + "/";
  const std::string dir129 = "/" + Repeat('d', 127) + "/";
  // clang-format off
  return {
      {"no argument", {}, base, {{1, {"0"}}}},
      {"one pair", {"-s", "AE"}, base, {{1, {"2"}}}},
      {"nine arguments", {"-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a"}, base,
       {{1, {"9"}}}},
      {"direction in lower case",
       {"-s", "ae", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "base"}, base, {{2, {"ae"}}}},
      {"parameter file missing",
       {"-s", "AE", "-p", "model", "-e", "E1", "-l", "LOT001", "-a", "base"}, base,
       {{3, {"model.par"}}}},
      {"parameter name of 124 characters is checked for presence",
       {"-s", "AE", "-p", p124, "-e", "E1", "-l", "LOT001", "-a", "base"}, base,
       {{3, {p124 + ".par"}}}},
      {"parameter name of 125 characters is too long",
       {"-s", "AE", "-p", p125, "-e", "E1", "-l", "LOT001", "-a", "base"}, base, {{4, {p125}}}},
      {"exchange code in lower case",
       {"-s", "AE", "-p", "m", "-e", "ab", "-l", "LOT001", "-a", "base"}, base, {{6, {"ab"}}}},
      {"exchange code of three characters",
       {"-s", "AE", "-p", "m", "-e", "/data/ABC", "-l", "LOT001", "-a", "base"}, base,
       {{6, {"ABC"}}}},
      {"exchange code after a final slash is empty",
       {"-s", "AE", "-p", "m", "-e", "/data/", "-l", "LOT001", "-a", "base"}, base, {{6, {""}}}},
      {"exchange directory of 129 characters",
       {"-s", "AE", "-p", "m", "-e", dir129 + "E1", "-l", "LOT001", "-a", "base"}, base,
       {{5, {dir129}}}},
      {"exchange directory of 128 characters passes to the file checks",
       {"-s", "AE", "-p", "m", "-e", dir128 + "E1", "-l", "LOT001", "-a", "none"}, base,
       {{17, {"none.ASC"}}}},
      {"lot of five characters",
       {"-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT01", "-a", "base"}, base, {{7, {"LOT01"}}}},
      {"lot in lower case", {"-s", "AE", "-p", "m", "-e", "E1", "-l", "lot001", "-a", "base"},
       base, {{7, {"lot001"}}}},
      {"FED base name of 129 characters",
       {"-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", Repeat('b', 129)}, base,
       {{10, {Repeat('b', 129)}}}},
      {"unknown option", {"-s", "AE", "-x", "val", "-e", "E1", "-l", "LOT001", "-a", "base"},
       base, {{11, {"-x", "val"}}}},
      {"first failing pair stops the checks",
       {"-s", "XX", "-p", "model", "-e", "E1", "-l", "LOT001", "-a", "base"}, base,
       {{2, {"XX"}}}},
      {"repeated option leaves another one missing",
       {"-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-s", "AE"}, base, {{8, {"-a"}}}},
      {"missing lot option",
       {"-s", "AE", "-p", "m", "-e", "E1", "-a", "other", "-a", "base"}, base, {{8, {"-l"}}}},
      {"-n among ten arguments is an option",
       {"-s", "AE", "-n", "x", "-e", "E1", "-l", "LOT001", "-a", "base"}, base,
       {{11, {"-n", "x"}}}},
      {"-n standing as a value is kept",
       {"-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "-n", "extra"}, base,
       {{1, {"11"}}}},
      {"AE with the THF present and the FED file missing",
       {"-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "none"},
       {"m.par", "EDIGEOE1.THF"}, {{16, {"EDIGEOE1.THF"}}, {17, {"none.ASC"}}}},
      {"EA with the THF missing and the FED file present",
       {"-s", "EA", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "base"}, base,
       {{14, {"EDIGEOE1.THF"}}, {15, {"base.ASC"}}}},
  };
  // clang-format on
}

class CommandLine : public nvt::Scratch {};

TEST_F(CommandLine, RejectedLinesReportTheirArMessages) {
  for (const Rejected& c : RejectedLines()) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const std::string& f : c.files) nvt::Touch(dir_ / f);
    EXPECT_EQ(Run(NVT_EDIGEO, c.args), 255);
    EXPECT_EQ(Console(), nvt::FailedStartConsole());
    std::vector<std::string> expected;
    for (const auto& [number, params] : c.messages)
      expected.push_back(Message("AR", number, params));
    expected.push_back(Message("AR", 13));
    EXPECT_EQ(Log("init_echange.err"), expected);
    // The terminal is told where the reason went.
    const std::string log = (nvt::fs::canonical(dir_) / "init_echange.err").string();
    EXPECT_EQ(
        nvt::Lines(root_ / "console.err"),
        std::vector<std::string>{"nvt_edigeo: command line refused: the reason is written in " +
                                 log + " (nvt_edigeo --help gives the usage)"});
    EXPECT_FALSE(nvt::fs::exists(dir_ / "E1_echange.err"));
    EXPECT_FALSE(nvt::fs::exists(dir_ / "E1_echange.res"));
  }
}

struct Accepted {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> parsed;  // direction, .par, directory, code, lot, FED base, note flag
};

TEST_F(CommandLine, AcceptedLinesReachTheTranslation) {
  const std::vector<std::string> pairs = {"-s", "AE", "-p",     "m",  "-e",
                                          "E1", "-l", "LOT001", "-a", "base"};
  const std::vector<std::string> plain = {"AE", "m.par", "", "E1", "LOT001", "base", "0"};
  const std::vector<std::string> noted = {"AE", "m.par", "", "E1", "LOT001", "base", "1"};
  std::vector<Accepted> cases = {
      {"five pairs", pairs, plain},
      {"pairs in another order",
       {"-a", "base", "-l", "LOT001", "-e", "E1", "-p", "m", "-s", "AE"},
       plain},
      {"option named by its second character",
       {"xs", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "base"},
       plain},
      {"-n first", {"-n", "-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "base"}, noted},
      {"-n between pairs",
       {"-s", "AE", "-p", "m", "-n", "-e", "E1", "-l", "LOT001", "-a", "base"},
       noted},
      {"-n last", {"-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "base", "-n"}, noted},
      {"two note flags",
       {"-n", "-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "base", "-n"},
       noted},
      {"a value whose second character is n stays a value",
       {"-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "anse", "-n"},
       {"AE", "m.par", "", "E1", "LOT001", "anse", "1"}},
      {"exchange directory and code",
       {"-s", "AE", "-p", "m", "-e", "/data/exch/E1", "-l", "LOT001", "-a", "base"},
       {"AE", "m.par", "/data/exch/", "E1", "LOT001", "base", "0"}},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    nvt::Touch(dir_ / "m.par");
    nvt::Touch(dir_ / "base.ASC");
    nvt::Touch(dir_ / "anse.ASC");
    EXPECT_EQ(Run(NVT_EDIGEO_STUB, c.args), 0);
    EXPECT_EQ(Console(), nvt::Banner());
    EXPECT_TRUE(Log("init_echange.err").empty());
    std::vector<std::string> parsed = Log("stub_args.txt");
    ASSERT_GE(parsed.size(), 7u);
    parsed.resize(7);
    EXPECT_EQ(parsed, c.parsed);
  }
}

}  // namespace

}  // namespace cmdline_test
}  // namespace
