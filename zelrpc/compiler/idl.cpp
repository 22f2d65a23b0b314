// The parse entry and the state the scanner and parser share.
#include "zelrpc/compiler/idl.h"

#include "zelrpc/compiler/idlparse.h"

namespace {

struct {
  IdlState state;
} g;

}  // namespace

IdlState& Idl() { return g.state; }

void IdlWrite(const char* text, size_t size) { std::fwrite(text, 1, size, g.state.out); }

void IdlPuts(const char* text) { std::fputs(text, g.state.out); }

/* The first error waits for the end of the parse; a second one while it waits stops the parse,
   keeping the first. */
void IdlRecordError(const char* text) { IdlRecordErrorAt(g.state.line + 1, text); }

void IdlRecordErrorAt(int line, const char* text) {
  if (!g.state.pending.empty()) {
    g.state.stop = true;
    return;
  }
  g.state.errorDeclaration = g.state.declarations;
  g.state.pending = g.state.inputName + ":" + std::to_string(line) + ": " + text + "\n";
}

int IdlParse(std::FILE* in, const std::string& inputName, std::FILE* out, std::string& error) {
  RpcProgramReset();
  g.state = IdlState{};
  g.state.out = out;
  g.state.inputName = inputName;
  IdlScanStart(in);
  int result = zelyyparse();
  IdlScanFinish();
  error = g.state.pending;
  // Every abort records an error first; this keeps a failed parse from passing for a good one.
  if (result != 0 && error.empty())
    error = inputName + ":" + std::to_string(g.state.line + 1) + ": syntax error\n";
  g.state = IdlState{};
  return error.empty() ? 0 : 1;
}
