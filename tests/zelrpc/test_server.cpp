// The server of the tests that measure a server process (its resident size, its speed after large
// transfers), in a process of its own: adds two ints (0), gives a string's length (1), echoes a
// string (2), sums a table of doubles (3) or gives n bytes (4), strings up to 128 MB, on a port the
// system chooses, which it prints on standard output. Ends on SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "zelrpc.h"

namespace {

class Calc : public SvcServer {
 public:
  Calc() : SvcServer("Calc") {
    reqRegister(static_cast<SvcHandler>(&Calc::svc_add), 0);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_length), 1);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_echo), 2);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_sum), 3);
    reqRegister(static_cast<SvcHandler>(&Calc::svc_bytes), 4);
  }

 private:
  void svc_add() {
    int a, b;
    *this >> a >> b;
    *this << a + b << svcflush;
  }
  void svc_length() {
    char* text;
    SvcTextKeeper keep(text);
    *this >> text;
    *this << (text ? static_cast<int>(std::strlen(text)) : -1) << svcflush;
  }
  void svc_echo() {
    char* text;
    SvcTextKeeper keep(text);
    *this >> text;
    *this << text << svcflush;
  }
  void svc_bytes() {
    int n;
    *this >> n;
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, 'z');
    *this << text.c_str() << svcflush;
  }
  void svc_sum() {
    Table<double> values;
    *this >> values;
    double sum = 0;
    for (double v : values) sum += v;
    *this << sum << svcflush;
  }
};

}  // namespace

int main() {
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, nullptr);
  Calc calc;
  calc.setStringLimit(size_t{128} << 20);
  if (calc.listen(0) != 0) return 1;
  SvcDispatcher dispatcher;
  dispatcher.add(&calc);
  std::printf("%d\n", calc.localPort());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&term, &signal);
  dispatcher.shutdown();
  return 0;
}
