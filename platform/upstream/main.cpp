// nv_upstream: serves an SQLite base as the upstream object server of the cache server.
//   nv_upstream -b BASE [-c] (-p PORT [-h HOST] | -s SERVICE [-f SERVICES_FILE]) [-a ACCOUNT]...
// The base must exist unless -c asks for it to be created. With -s the port and the bind host
// come from the service's entry (its first alias names the host), as the cache server finds
// them. -a lists an account that may log in. Refused and failed connections are told on standard
// error. Runs until SIGTERM or SIGINT.
#include "platform/platform.h"
#include "platform/upstream/upstream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: nv_upstream -b BASE [-c] (-p PORT [-h HOST] | -s SERVICE [-f SERVICES_FILE]) [-a "
    "ACCOUNT]...\n"
    "Serves an SQLite base as the upstream object server of tv_cache until SIGTERM or SIGINT.\n"
    "  -b BASE     the base, which must exist unless -c is given\n"
    "  -c          create the base (with its tables) when it is missing\n"
    "  -p PORT     listen on this TCP port (0: a free port, printed once listening)\n"
    "  -h HOST     the address to listen on with -p (default 127.0.0.1)\n"
    "  -s SERVICE  listen where tv_cache looks for the service: its port, on the host that\n"
    "              the entry's first alias names\n"
    "  -f FILE     the services file for -s (default $NORVA_SERVICES_FILE, else /etc/services)\n"
    "  -a ACCOUNT  an account that may log in (the option may be repeated)\n";

int Usage() { return CliRefuse(kUsage); }

// A line on standard error, in the user's charset (names come from the command line and the
// base).
void Tell(const std::string& text) { UserWrite(STDERR_FILENO, "nv_upstream: " + text + "\n"); }

// A missing base is refused here, by name, before SQLite could make anything of the path.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = CliAnswer(argc, argv, "nv_upstream", kUsage); answered >= 0)
    return answered;
  std::string base, service, servicesFile = ServicesDefaultFile(), host = "127.0.0.1";
  int port = -1;
  std::vector<std::string> accounts;
  bool create = false;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "-c") {
      create = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (opt == "-b")
      base = value;
    else if (opt == "-p") {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
        return Usage();
    } else if (opt == "-h")
      host = value;
    else if (opt == "-s")
      service = value;
    else if (opt == "-f")
      servicesFile = value;
    else if (opt == "-a")
      accounts.push_back(value);
    else
      return Usage();
  }
  if (base.empty() || (port < 0) == service.empty()) return Usage();
  if (!create && !Exists(base)) {
    Tell("no base " + base + " (-c creates it)");
    return 1;
  }
  if (!service.empty()) {
    UpService entry;
    if (UpServiceLookup(servicesFile, service, entry) || entry.host.empty()) {
      Tell("no tcp service " + service + " with a host alias in " + servicesFile);
      return 1;
    }
    port = entry.port;
    host = entry.host;
  }
  // The base is ours before anything touches it: a second server of it changes nothing.
  UpServer server(base);
  if (server.Claim(create)) {
    Tell(server.Error());
    return 1;
  }
  try {
    UpStore store(base, create ? UpOpen::kCreate : UpOpen::kExisting);
    for (const std::string& a : accounts) store.AddAccount(a);
  } catch (const UpStoreError& e) {
    Tell(e.what());
    return 1;
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // every thread inherits the mask
  std::signal(SIGPIPE, SIG_IGN);

  if (server.Start(host, port)) {
    Tell(server.Error());
    return 1;
  }
  UserWrite(STDOUT_FILENO, "nv_upstream: serving " + base + " on " + host + " port " +
                               std::to_string(server.Port()) + "\n");
  int sig = 0;
  sigwait(&stopSignals, &sig);
  server.Stop();
  return 0;
}
