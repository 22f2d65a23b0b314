// nv_upstream: serves an SQLite base as the upstream object server of the cache server.
//   nv_upstream -b BASE [-c] (-p PORT [-h HOST] | -s SERVICE [-f SERVICES_FILE]) [-a ACCOUNT]...
// The base must exist unless -c asks for it to be created. With -s the port and the bind host
// come from the service's entry (its first alias names the host), as the cache server finds
// them. -a lists an account that may log in. Refused and failed connections are told on standard
// error. Runs until SIGTERM or SIGINT.
#include "platform/upstream/upstream.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: nv_upstream -b BASE [-c] (-p PORT [-h HOST] | -s SERVICE [-f SERVICES_FILE]) [-a ACCOUNT]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string base, service, servicesFile = "/etc/services", host = "127.0.0.1";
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
    if (opt == "-b") base = value;
    else if (opt == "-p") {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) return Usage();
    }
    else if (opt == "-h") host = value;
    else if (opt == "-s") service = value;
    else if (opt == "-f") servicesFile = value;
    else if (opt == "-a") accounts.push_back(value);
    else return Usage();
  }
  if (base.empty() || (port < 0) == service.empty()) return Usage();
  if (!service.empty()) {
    UpService entry;
    if (UpServiceLookup(servicesFile, service, entry) || entry.host.empty()) {
      std::fprintf(stderr, "nv_upstream: no tcp service %s with a host alias in %s\n", service.c_str(),
                   servicesFile.c_str());
      return 1;
    }
    port = entry.port;
    host = entry.host;
  }
  try {
    UpStore store(base, create ? UpOpen::kCreate : UpOpen::kExisting);
    for (const std::string& a : accounts) store.AddAccount(a);
  } catch (const UpStoreError& e) {
    std::fprintf(stderr, "nv_upstream: %s\n", e.what());
    return 1;
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // every thread inherits the mask
  std::signal(SIGPIPE, SIG_IGN);

  UpServer server(base);
  if (server.Start(host, port)) {
    std::fprintf(stderr, "nv_upstream: %s\n", server.Error().c_str());
    return 1;
  }
  std::printf("nv_upstream: serving %s on %s port %d\n", base.c_str(), host.c_str(), server.Port());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&stopSignals, &sig);
  server.Stop();
  return 0;
}
