#include "cache/qcheadless.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "cache/qcapp.h"
#include "cache/cache.h"
#include "cache/qcres.h"
#include "cache/qcstopsignal.h"
#include "platform/platform.h"

namespace {

// The whole text, written with write(2) in the user's charset: a line lost on a closed error
// stream cannot be told.
void WriteError(const std::string& text) { UserWrite(STDERR_FILENO, text); }

}  // namespace

// A display that is named but gone (an ended "ssh -X") counts as none.
bool QCWindowAvailable() { return DisplayProbe().kind == DisplayKind::kScreen; }

std::string QCDatedLine(const std::string& text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "";
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
  return stamp + text + "\n";
}

int QCRunWithoutWindow(const std::vector<std::string>& args) {
  QCParams::Reset();
  std::vector<const char*> argv{"tv_cache"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  QCCommandLineInfo().ParseCommandLine(static_cast<int>(argv.size()), argv.data());

  std::string failure;
  if (!QCLoadLanguage(failure)) {
    WriteError(QCDatedLine(failure));
    return 1;
  }
  // A peer that goes away must cost a failed write, not the process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGPIPE, &ignore, nullptr) != 0 || QCStopSignalsInstall() < 0) {
    WriteError(QCDatedLine(QCResString(kQCResSocketStartup)));
    return 1;
  }

  QCCacheCore core([](const std::string& batch) { WriteError(QCDatedLine(batch)); });
  WriteError(QCDatedLine(core.Title()));
  // The reason (unknown service, port taken...) is already on the error stream.
  if (core.StartServer() != 1) return 1;
  const bool stopped = QCStopSignalsWait([&core] { core.ReopenFileLog(); });
  core.Stop();
  return stopped ? 0 : 1;
}
