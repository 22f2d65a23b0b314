// Fuzz target of zelrpcc: every input is parsed as an interface description, its copy going to
// a null sink; a description that parses is then written by the C++ client back end and by the
// KEL server and client back ends in both languages, all into the null sink. Built and run by
// fuzz/run.sh, which silences the KEL back end's warnings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "zelrpc/compiler/cppgen.h"
#include "zelrpc/compiler/idl.h"
#include "zelrpc/compiler/kelgen.h"
#include "zelrpc/compiler/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (in == nullptr) return 0;
  std::FILE* sink = std::fopen("/dev/null", "w");
  if (sink == nullptr) {
    std::fclose(in);
    return 0;
  }
  std::string error;
  if (IdlParse(in, "fuzz.idl", sink, error) == 0) {
    emitHeaderGuard(sink, "fuzz.h");
    emitCppClient(sink);
    for (bool english : {false, true}) {
      for (bool connected : {false, true}) {
        RpcProgramState().kelEnglish = english;
        RpcProgramState().connected = connected;
        emitKelServer(sink);
        emitKelClient(sink);
      }
    }
  }
  RpcProgramReset();
  std::fclose(sink);
  std::fclose(in);
  return 0;
}
