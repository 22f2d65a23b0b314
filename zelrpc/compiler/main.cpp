// zelrpcc: the interface compiler of the socket RPC framework.
#include "platform/platform.h"
#include "zelrpc/compiler/driver.h"

namespace {

// The usage line is the one a refused command line prints (on standard output, status 1).
constexpr const char* kHelp =
    "usage: zelrpcc [-v] [-l FR|EN] -c++|-norva -client|-server [-connected|-notconnected] <input> "
    "-o <output>\n"
    "Compiles an interface description into C++ (server header or client proxies) or KEL.\n"
    "  -c++ | -norva                  the target: C++, or KEL\n"
    "  -client | -server              the side to write\n"
    "  -connected | -notconnected     proxies keep their connection (the default), or import\n"
    "                                 the service for each call\n"
    "  -l FR|EN                       the language of the KEL keywords (default FR)\n"
    "  -o OUTPUT                      the file to write\n"
    "  -v                             accepted, no effect\n";

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = CliAnswer(argc, argv, "zelrpcc", kHelp); answered >= 0) return answered;
  return RpccMain(argc, argv);
}
