// The list a run keeps of the files it makes (.nvt_edigeo.run), driven through the real program
// in scratch directories: a run killed outright leaves files that the next run removes, exactly
// those and with a notice each, while a list that was planted, copied from elsewhere or names
// files that are no longer the ones it made costs the user nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/translator/fedlot_view.h"
#include "tests/translator/nvt_run.h"

namespace {
namespace runlist_test {

namespace {

namespace fs = std::filesystem;
using nvt::Message;

const std::vector<std::string> kAe = {"-s", "AE", "-p",     "lot", "-e",
                                      "E1", "-l", "LOT001", "-a",  "lot"};
const std::vector<std::string> kEa = {"-s", "EA", "-p",     "lotp", "-e",
                                      "E1", "-l", "LOT001", "-a",   "out"};
constexpr const char* kList = ".nvt_edigeo.run";

// The identity a run lists for a file: device, inode and birth time.
std::string IdentityOf(const fs::path& path) {
  struct statx st {};
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st) != 0)
    return "0 0 -";
  return std::to_string(makedev(st.stx_dev_major, st.stx_dev_minor)) + " " +
         std::to_string(st.stx_ino) + " " + std::to_string(st.stx_btime.tv_sec) + "." +
         std::to_string(st.stx_btime.tv_nsec);
}

std::string Host() {
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

class RunList : public nvt::Scratch {
 protected:
  // Every file of the directory and its bytes; the list is left out.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != kList && e.is_regular_file())
        files[e.path().filename()] = nvt::Bytes(e.path());
    return files;
  }
  // The head line of a list written in this directory on this host by a process.
  std::string Head(const std::string& host = Host()) const {
    struct stat st {};
    stat(dir_.c_str(), &st);
    return "R " + host + " 99999 " + std::to_string(static_cast<unsigned long long>(st.st_dev)) +
           " " + std::to_string(static_cast<unsigned long long>(st.st_ino)) + "\n";
  }
  // A small generated lot, and for EA runs its exchange, with no log left.
  void MakeLot(bool exchange) {
    ASSERT_TRUE(fedlot::Generate(dir_, 12));
    if (exchange) {
      ASSERT_EQ(Run(NVT_EDIGEO, kAe), 0);
    }
    for (const char* log :
         {"init_echange.err", "E1_echange.err", "E1_echange.res", "E1_echange.err.mtfl"})
      fs::remove(dir_ / log);
  }
  // Starts a run that stops itself at the point named, and waits until it has.
  pid_t StartPaused(const std::vector<std::string>& args, const char* point) {
    const pid_t pid = Start(NVT_EDIGEO, args, {{"NORVA_TEST_PAUSE", point}});
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(status)) << "the run ended before the point " << point;
    return pid;
  }
  bool Noted(const std::string& line) const {
    const std::vector<std::string> errors = nvt::Lines(dir_ / "E1_echange.err");
    return std::find(errors.begin(), errors.end(), line) != errors.end();
  }
};

// A list the run cannot follow, or whose files it must not take for a dead run's: the run goes
// on, every file of the user stays as it was, and the log says which list or file was left.
TEST_F(RunList, APlantedOrForeignListTouchesNoUserFile) {
  const std::string reads =
      "cette ex\xE9"
      "cution le lit (ligne de commande ou fichier de param\xE8tres)";
  struct Case {
    const char* name;
    std::function<std::string()> text;  // the list, once the files are there
    std::string note;
  };
  const std::vector<Case> cases = {
      {"a list of the old form naming the FED files",
       [] { return std::string("T lot.ASC\nO lot.RLT\n"); },
       Message("NT", 44, {kList, "sa ligne 1 n'est pas d'une liste du traducteur"})},
      {"the FED file under its own identity",
       [this] { return Head() + "T " + IdentityOf(dir_ / "lot.ASC") + " lot.ASC\n"; },
       Message("NT", 45, {"lot.ASC", reads})},
      {"the parameter file under its own identity",
       [this] { return Head() + "O " + IdentityOf(dir_ / "lot.par") + " lot.par\n"; },
       Message("NT", 45, {"lot.par", reads})},
      {"a file outside the directory",
       [this] { return Head() + "T " + IdentityOf(root_ / "outside.txt") + " ../outside.txt\n"; },
       Message("NT", 45,
               {"../outside.txt", "il n'est pas un fichier du r\xE9pertoire de travail"})},
      {"a file that is not the one listed", [this] { return Head() + "T 1 2 3.4 notes.txt\n"; },
       Message("NT", 45,
               {"notes.txt",
                "ce n'est plus le fichier que l'ex\xE9"
                "cution interrompue a fait"})},
      {"a list copied from another host",
       [this] {
         return Head("elsewhere") + "T " + IdentityOf(dir_ / "notes.txt") + " notes.txt\n";
       },
       Message("NT", 44,
               {kList,
                "elle a \xE9t\xE9 \xE9"
                "crite sur la machine elsewhere"})},
      {"a list copied with its directory",
       [this] {
         return "R " + Host() + " 99999 1 2\nT " + IdentityOf(dir_ / "notes.txt") + " notes.txt\n";
       },
       Message("NT", 44,
               {kList,
                "elle a \xE9t\xE9 \xE9"
                "crite dans un autre r\xE9pertoire"})},
  };
  const fs::path top = dir_;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_ = top / std::to_string(++n);
    fs::create_directories(dir_);
    MakeLot(false);
    std::ofstream(dir_ / "notes.txt") << "the user's own\n";
    std::ofstream(root_ / "outside.txt") << "outside\n";
    std::ofstream(dir_ / kList) << c.text();
    const std::map<std::string, std::string> before = Files();

    EXPECT_EQ(Run(NVT_EDIGEO, kAe), 0);
    const std::map<std::string, std::string> after = Files();
    for (const auto& [name, bytes] : before) {
      ASSERT_EQ(after.count(name), 1u) << name;
      EXPECT_EQ(after.at(name), bytes) << name;
    }
    EXPECT_EQ(nvt::Bytes(root_ / "outside.txt"), "outside\n");
    EXPECT_TRUE(Noted(c.note)) << c.note;
    EXPECT_FALSE(fs::exists(dir_ / kList));
  }
}

// The names a list holds, by kind ("T" temporary, "O" output).
std::vector<std::pair<std::string, std::string>> Listed(const fs::path& list) {
  std::vector<std::pair<std::string, std::string>> names;
  for (const std::string& line : nvt::Lines(list)) {
    if (line.size() < 2 || (line[0] != 'T' && line[0] != 'O')) continue;
    std::size_t at = 1;
    for (int field = 0; field < 3 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
    if (at != std::string::npos) names.emplace_back(line.substr(0, 1), line.substr(at + 1));
  }
  return names;
}

// A run of each direction stopped once it has made its files, a second run refused meanwhile,
// then SIGKILL: the next run removes exactly what the dead run listed, says so of each file,
// touches nothing of the user's and succeeds.
TEST_F(RunList, KilledRunsLeaveFilesThatTheNextRunRemovesExactly) {
  struct Case {
    const char* name;
    const std::vector<std::string>& args;
    const char* point;
    std::size_t least;  // files the dead run made at that point, at least
  };
  const Case cases[] = {
      // The work base, the split's metafiles and the FED files begun.
      {"EA", kEa, "ea-write", 13},
      // Every file of the exchange written, none of them kept yet.
      {"AE", kAe, "ae-written", 7},
  };
  const fs::path top = dir_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_ = top / c.name;
    fs::create_directories(dir_);
    MakeLot(&c.args == &kEa);
    const std::map<std::string, std::string> before = Files();

    const pid_t first = StartPaused(c.args, c.point);
    const std::string firstLog = nvt::Bytes(dir_ / "E1_echange.err");
    EXPECT_EQ(Run(NVT_EDIGEO, c.args), 255);
    EXPECT_EQ(nvt::Bytes(dir_ / "E1_echange.err"), firstLog);
    const auto listed = Listed(dir_ / kList);
    kill(first, SIGKILL);
    EXPECT_EQ(Wait(first), 1000 + SIGKILL);
    EXPECT_GE(listed.size(), c.least);
    for (const auto& [kind, name] : listed) EXPECT_TRUE(fs::exists(dir_ / name)) << name;

    ASSERT_EQ(Run(NVT_EDIGEO, c.args), 0);
    std::size_t notes = 0;
    for (const std::string& line : nvt::Lines(dir_ / "E1_echange.err"))
      notes += line.rfind("Note : fichier temporaire <", 0) == 0 ||
               line.rfind("Note : fichier de sortie incomplet <", 0) == 0;
    EXPECT_EQ(notes, listed.size());
    for (const auto& [kind, name] : listed)
      EXPECT_TRUE(Noted(Message("NT", kind == "O" ? 43 : 40, {name}))) << name;
    const std::map<std::string, std::string> after = Files();
    for (const auto& [name, bytes] : before) {
      ASSERT_EQ(after.count(name), 1u) << name;
      EXPECT_EQ(after.at(name), bytes) << name;
    }
    for (const auto& [name, bytes] : after) {
      EXPECT_NE(name.rfind(".nv", 0), 0u) << name;
      const std::string ext = fs::path(name).extension();
      EXPECT_TRUE(ext != ".PAR" && ext != ".PNO" && ext != ".LNK" && ext != ".ECR") << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / kList));
  }
}

// A file made under a listed name once the run was dead, on the inode it freed or another, is
// the user's: it stays, and the run it stands in the way of fails naming it and why.
TEST_F(RunList, AFileMadeAfterTheKilledRunUnderAListedNameStays) {
  MakeLot(true);
  const pid_t first = StartPaused(kEa, "ea-write");
  kill(first, SIGKILL);
  EXPECT_EQ(Wait(first), 1000 + SIGKILL);
  ASSERT_TRUE(fs::remove(dir_ / "LOT0010S.PAR"));
  std::ofstream(dir_ / "LOT0010S.PAR") << "the user's own\n";

  EXPECT_EQ(Run(NVT_EDIGEO, kEa), 255);
  EXPECT_EQ(nvt::Bytes(dir_ / "LOT0010S.PAR"), "the user's own\n");
  EXPECT_TRUE(Noted(Message("NT", 45,
                            {"LOT0010S.PAR",
                             "ce n'est plus le fichier que l'ex\xE9"
                             "cution interrompue a fait"})));
  EXPECT_TRUE(Noted(Message("ER", 390, {"LOT0010S.PAR", "le fichier existe d\xE9j\xE0"})));
  EXPECT_TRUE(Noted(Message("NT", 40, {"LOT0010S.PNO"})));
}

}  // namespace

}  // namespace runlist_test
}  // namespace
