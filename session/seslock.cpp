// The working directory's lock and the on-disk list of a run's files. The lock is flock(2) on
// the directory itself, so that it leaves no file behind. The list opens with "R host pid device
// inode" (the run and its directory), then holds one line a file, "T device inode birth name"
// for a temporary, "O ..." for an output, and "K" once the outputs before it are whole. It is
// written with write(2), one whole line a call, as soon as the file is made, so that a run killed
// with the file made has it listed. The birth time tells a file made later apart from the one
// listed, even on a reused inode; a file system that keeps none gives "-", and such a file is
// never taken for the one listed.
#include "session/seslock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

#include "session/session.h"

namespace {

constexpr const char* kListName = ".nvt_edigeo.run";
// No run lists more; a longer file is not one of ours.
constexpr std::size_t kMaxListBytes = 16 << 20;

struct Identity {
  unsigned long long device = 0, inode = 0;
  std::string birth;  // "seconds.nanoseconds", or "-" when the file system keeps none
};

struct LockState {
  int directory = -1;
  int list = -1;
  volatile std::sig_atomic_t listed = 0;
  std::vector<SesDeadRunNote> notes;
} g;

bool Append(const std::string& line) {
  if (g.list < 0) {
    errno = EBADF;
    return false;
  }
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(g.list, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool IdentityOf(const char* path, Identity& id) {
  struct statx st {};
  if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st) != 0) return false;
  id.device = makedev(st.stx_dev_major, st.stx_dev_minor);
  id.inode = st.stx_ino;
  id.birth = (st.stx_mask & STATX_BTIME) != 0
                 ? std::to_string(st.stx_btime.tv_sec) + "." + std::to_string(st.stx_btime.tv_nsec)
                 : "-";
  return true;
}

std::string HostName() {
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "?";
  std::string name(host);
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// The directory as the list's head line names it.
std::string DirectoryHead() {
  struct stat st {};
  if (fstat(g.directory, &st) != 0) return "? ?";
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + " " +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

void Note(int number, std::vector<std::string> params) {
  g.notes.push_back({number, std::move(params)});
}

std::string_view Word(std::string_view& line) {
  const std::size_t blank = line.find(' ');
  std::string_view word = line.substr(0, blank);
  line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
  return word;
}

bool Number(std::string_view text, unsigned long long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

struct Listed {
  bool output;
  Identity id;
  std::string name;
};

// The whole list, or false with the reason it cannot be followed.
bool ReadList(std::vector<Listed>& files, std::string& reason) {
  const int fd = open(kListName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    reason = "elle est illisible (" + SesSystemReason(errno) + ")";
    return false;
  }
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = "elle est illisible (" + SesSystemReason(errno) + ")";
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxListBytes) {
      reason =
          "elle est plus longue que toute liste d'une ex\xE9"
          "cution";
      close(fd);
      return false;
    }
  }
  close(fd);
  std::string_view rest(text);
  std::vector<Listed> outputs;
  bool headSeen = false;
  for (long number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    // A line cut by the kill is the last one, and names a file the run never made.
    if (end == std::string_view::npos) break;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const std::string_view kind = Word(line);
    const std::string bad =
        "sa ligne " + std::to_string(number) + " n'est pas d'une liste du traducteur";
    if (!headSeen) {
      const std::string_view host = Word(line);
      unsigned long long pid = 0;
      if (kind != "R" || host.empty() || !Number(Word(line), pid)) {
        reason = bad;
        return false;
      }
      if (host != HostName()) {
        reason =
            "elle a \xE9t\xE9 \xE9"
            "crite sur la machine " +
            std::string(host);
        return false;
      }
      if (line != DirectoryHead()) {
        reason =
            "elle a \xE9t\xE9 \xE9"
            "crite dans un autre r\xE9pertoire";
        return false;
      }
      headSeen = true;
      continue;
    }
    if (kind == "K" && line.empty()) {
      outputs.clear();
      continue;
    }
    Listed file;
    file.output = kind == "O";
    if ((kind != "T" && kind != "O") || !Number(Word(line), file.id.device) ||
        !Number(Word(line), file.id.inode)) {
      reason = bad;
      return false;
    }
    file.id.birth = std::string(Word(line));
    file.name = std::string(line);
    if (file.id.birth.empty() || file.name.empty()) {
      reason = bad;
      return false;
    }
    (file.output ? outputs : files).push_back(std::move(file));
  }
  if (!headSeen) {
    reason =
        "elle ne nomme pas l'ex\xE9"
        "cution qui l'a \xE9"
        "crite";
    return false;
  }
  // Outputs followed by "K" were whole and are the user's now.
  files.insert(files.end(), outputs.begin(), outputs.end());
  return true;
}

// Why a listed file stays, or empty when it is the dead run's own to remove.
std::string Refusal(const Listed& file, const std::vector<Identity>& kept) {
  if (file.name.find('/') != std::string::npos || file.name == "." || file.name == ".." ||
      file.name == kListName)
    return "il n'est pas un fichier du r\xE9pertoire de travail";
  Identity now;
  if (!IdentityOf(file.name.c_str(), now)) return {};
  for (const Identity& k : kept)
    if (k.device == now.device && k.inode == now.inode)
      return "cette ex\xE9"
             "cution le lit (ligne de commande ou fichier de param\xE8tres)";
  if (now.device != file.id.device || now.inode != file.id.inode || now.birth != file.id.birth)
    return "ce n'est plus le fichier que l'ex\xE9"
           "cution interrompue a fait";
  if (now.birth == "-")
    return "son syst\xE8me de fichiers ne garde pas de date de cr\xE9"
           "ation";
  return {};
}

}  // namespace

int SesLockDirectory() {
  g.directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g.directory < 0) return -1;
  while (flock(g.directory, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    close(g.directory);
    g.directory = -1;
    errno = error;
    return error == EWOULDBLOCK ? 1 : -1;
  }
  return 0;
}

void SesUnlockDirectory() {
  if (g.directory < 0) return;
  close(g.directory);
  g.directory = -1;
}

void SesRemoveDeadRunFiles(const std::vector<std::string>& kept) {
  if (g.directory < 0) return;
  struct stat st {};
  if (lstat(kListName, &st) != 0 && errno == ENOENT) return;
  std::vector<Listed> files;
  std::string reason;
  if (!ReadList(files, reason)) {
    Note(44, {kListName, reason});
    return;
  }
  std::vector<Identity> keptIds;
  for (const std::string& path : kept) {
    Identity id;
    if (IdentityOf(path.c_str(), id)) keptIds.push_back(id);
    struct stat target {};
    if (stat(path.c_str(), &target) == 0)
      keptIds.push_back({static_cast<unsigned long long>(target.st_dev),
                         static_cast<unsigned long long>(target.st_ino),
                         {}});
  }
  for (const Listed& file : files) {
    const std::string refusal = Refusal(file, keptIds);
    if (!refusal.empty()) {
      Note(45, {file.name, refusal});
    } else if (unlink(file.name.c_str()) == 0) {
      Note(file.output ? 43 : 40, {file.name});
    } else if (errno != ENOENT) {
      Note(45, {file.name, "il ne peut \xEAtre supprim\xE9 (" + SesSystemReason(errno) + ")"});
    }
  }
  unlink(kListName);
}

std::vector<SesDeadRunNote> SesTakeDeadRunNotes() {
  std::vector<SesDeadRunNote> notes;
  notes.swap(g.notes);
  return notes;
}

bool SesStartFileList() {
  // A list left in place (one that could not be followed) is replaced, never written through.
  unlink(kListName);
  g.list = open(kListName, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  if (g.list < 0) return false;
  g.listed = 1;
  if (!Append("R " + HostName() + " " + std::to_string(getpid()) + " " + DirectoryHead())) {
    const int error = errno;
    SesEndFileList();
    errno = error;
    return false;
  }
  return true;
}

const char* SesFileListName() { return kListName; }

bool SesListFile(const std::string& path, bool output) {
  Identity id;
  if (g.list < 0 || path.find('\n') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  if (!IdentityOf(path.c_str(), id)) return false;
  return Append(std::string(output ? "O " : "T ") + std::to_string(id.device) + " " +
                std::to_string(id.inode) + " " + id.birth + " " + path);
}

void SesListOutputsKept() { Append("K"); }

void SesEndFileList() {
  if (g.list < 0) return;
  close(g.list);
  g.list = -1;
  g.listed = 0;
  unlink(kListName);
}

void SesDropFileList() {
  if (g.listed) unlink(kListName);
}
