// The application core: the server starts on the settings' service, the title names it, and the
// stop ends every session and closes the logs. Its own program: the stop turns the window log
// off for the rest of the run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cache/qcapp.h"
#include "cache/cache.h"
#include "cache/qcres.h"
#include "cache/qcservices.h"
#include "session_fixture.h"

namespace {
namespace qcapp_test {

namespace {

namespace fs = std::filesystem;
using cachetest::FreePort;

bool Connects(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

}  // namespace

TEST(CacheCore, StartsOnTheSettingsServiceAndStopsCleanly) {
  const fs::path dir = fs::temp_directory_path() / ("qcapp_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const int port = FreePort();
  std::ofstream(dir / "services") << "cacheapp " << port << "/tcp 127.0.0.1\n";
  QCServicesSetFile((dir / "services").string());
  setenv("TAVO_ADM", (std::string(NORVA_SOURCE_DIR) + "/adm").c_str(), 1);
  setenv("TMPDIR", dir.c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  QCParams::Reset();
  const char* args[] = {"tv_cache", "/s", "nosuchservice"};
  QCCommandLineInfo().ParseCommandLine(3, args);

  std::vector<std::string> lines;
  {
    // An unknown service: the server is made but nothing listens.
    QCCacheCore core([&](const std::string& batch) { lines.push_back(batch); });
    core.StartServer();
    EXPECT_EQ(core.Title(), "TAVO-Norva Cache (service : nosuchservice)");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("nosuchservice"), std::string::npos);
    EXPECT_EQ(core.Server()->Bound(), 0);
  }

  QCParams::Set('s', "cacheapp");
  lines.clear();
  QCCacheCore core([&](const std::string& batch) { lines.push_back(batch); });
  EXPECT_EQ(core.StartServer(), 1);
  EXPECT_EQ(core.Title(), "TAVO-Norva Cache (service : cacheapp)");
  ASSERT_TRUE(cachetest::Listening(*core.Server()));
  EXPECT_TRUE(Connects(port));
  EXPECT_EQ(core.FileLogPath(),
            (dir / ("tv_cache-" + std::to_string(geteuid())) / "oci_error.txt").string());
  EXPECT_TRUE(fs::exists(core.FileLogPath()));
  core.Stop();
  EXPECT_EQ(core.Server(), nullptr);
  EXPECT_FALSE(Connects(port));
  core.Stop();  // a second stop finds nothing to do
  QCParams::Reset();
  fs::remove_all(dir);
}

TEST(CacheCore, LanguageFileComesFromTheAdministrationDirectory) {
  setenv("TAVO_ADM", (std::string(NORVA_SOURCE_DIR) + "/adm").c_str(), 1);
  std::vector<std::string> tips;
  for (const char* language : {"EN", "FR", "de"}) {
    QCParams::Reset();
    QCParams::Set('l', language);
    std::string failure;
    EXPECT_TRUE(QCLoadLanguage(failure)) << language;
    tips.push_back(QCResString(57345));
    EXPECT_FALSE(tips.back().empty()) << language;
  }
  // English, then French, and French for any other language.
  EXPECT_NE(tips[0], tips[1]);
  EXPECT_EQ(tips[1], tips[2]);
  setenv("TAVO_ADM", "/nonexistent-norva-adm", 1);
  QCParams::Set('l', "en");
  std::string failure;
  EXPECT_FALSE(QCLoadLanguage(failure));
  EXPECT_EQ(
      failure,
      "Unable to load file tv_cacheEN.res\n"
      "Looked in: /nonexistent-norva-adm/tv_cacheEN.res (the directory that TAVO_ADM names).");
  QCParams::Reset();
  QCResUnload();
}

}  // namespace qcapp_test
}  // namespace
