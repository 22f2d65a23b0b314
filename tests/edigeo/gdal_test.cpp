// The exchange as a reader we did not write sees it: Debian's GDAL (ogrinfo, ogr2ogr) opens the
// THF file built by gdal_exchange.h and must find every layer, geometry and attribute value.
// GDAL exits 0 even when it reads nothing, so the tests assert on what it prints. Without
// ogrinfo on the PATH the tests are skipped, never passed.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/edigeo/gdal_exchange.h"

namespace {
namespace gdal_test {

namespace {

struct Output {
  int status = -1;
  std::string out;
  std::string err;
};

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path == nullptr ? "" : path);
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs a program with these arguments (no shell) and collects both of its streams.
Output RunProgram(std::vector<std::string> args, bool debug = false) {
  int out[2], err[2];
  Output result;
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    if (debug) setenv("CPL_DEBUG", "ON", 1);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[] = {&result.out, &result.err};
  int open = 2;
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  return result;
}

std::string Latin1ToUtf8(const std::string& text) {
  std::string utf8;
  for (unsigned char c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

class Gdal : public testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("ogrinfo") || !OnPath("ogr2ogr")) GTEST_SKIP() << "ogrinfo/ogr2ogr not found";
    buildertest::EnterWrittenDir();
    ASSERT_TRUE(gdaltest::BuildExchange());
  }

  // One layer as CSV with its geometry as WKT, on the standard output.
  static Output Csv(const char* layer, bool debug = false) {
    return RunProgram(
        {"ogr2ogr", "-f", "CSV", "/vsistdout/", "EDIGEOE1.THF", layer, "-lco", "GEOMETRY=AS_WKT"},
        debug);
  }
};

TEST_F(Gdal, ListsOneLayerPerObjectTypeWithItsGeometry) {
  Output info = RunProgram({"ogrinfo", "-ro", "-so", "EDIGEOE1.THF"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("using driver `EDIGEO' successful."), std::string::npos) << info.out;
  std::string layers;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') layers += line + "\n";
  EXPECT_EQ(layers, "1: PARCELLE_id (Polygon)\n2: BORNE_id (Point)\n") << info.out;
}

TEST_F(Gdal, ReadsTheParcelRingWithItsWholeTextAndArea) {
  // The text reaches the reader in two records after a TEX record.
  const std::string vec = buildertest::ReadFile("LOT001T1.VEC");
  EXPECT_NE(vec.find("TEXT 06:8859-1\r\nATVST72:Parcelle"), std::string::npos);
  EXPECT_NE(vec.find("\r\nNEXT 04:seau\r\n"), std::string::npos);
  Output csv = Csv("PARCELLE_id");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "WKT,OBJECT_RID,NOM,SURF\n"
            "\"POLYGON ((600100 120100,600200 120100,600200 120200,600100 120200,"
            "600100 120100))\",PARCELLE_1,\"" +
                Latin1ToUtf8(gdaltest::ParcelName) + "\",10000.25\n");
}

TEST_F(Gdal, ReadsTheBoundaryStoneOnItsNode) {
  Output csv = Csv("BORNE_id");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, "WKT,OBJECT_RID\n\"POINT (600150 120150)\",BORNE_1\n");
}

// The reader's debug lines name every reference it could not resolve and every link or kind
// it does not know; reading every feature of both layers must give none.
TEST_F(Gdal, DebugOutputShowsNoUnresolvedReference) {
  Output all = RunProgram({"ogrinfo", "-ro", "-al", "EDIGEOE1.THF"}, true);
  ASSERT_EQ(all.status, 0) << all.err;
  const std::string debug = all.out + all.err;
  EXPECT_NE(debug.find("EDIGEO: GDN[1] = S1"), std::string::npos) << debug;
  EXPECT_NE(all.out.find("Feature Count: 1"), std::string::npos) << all.out;
  for (const char* fault : {"Cannot find", "Unhandled LNK", "Unknown KND"})
    EXPECT_EQ(debug.find(fault), std::string::npos) << fault << "\n" << debug;
  for (const char* layer : {"PARCELLE_id", "BORNE_id"}) {
    Output csv = Csv(layer, true);
    EXPECT_NE(csv.err.find("1 features written in layer '" + std::string(layer) + "'"),
              std::string::npos)
        << csv.err;
    for (const char* fault : {"Cannot find", "Unhandled LNK", "Unknown KND"})
      EXPECT_EQ(csv.err.find(fault), std::string::npos) << fault << "\n" << csv.err;
  }
}

}  // namespace

}  // namespace gdal_test
}  // namespace
