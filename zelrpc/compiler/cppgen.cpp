// C++ back end: server glue and client proxies.
#include "zelrpc/compiler/cppgen.h"

namespace {

bool IsIn(const ParamDecl& param) { return param.direction == 0; }

bool IsText(const TypeRef& type) { return type.isSimple() && type.code == kRpcCharPtr; }

}  // namespace

std::string baseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(name.find_last_of('\\') + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void emitHeaderGuard(std::FILE* out, const std::string& outputPath) {
  std::string name = baseName(outputPath);
  std::fprintf(out, "#ifndef __%s_H\n#define __%s_H\n#include \"zelrpc.h\"\n\n", name.c_str(),
               name.c_str());
}

void emitSvcServerBase(std::FILE* out) { std::fputs(" public SvcServer ", out); }

void emitServerCtors(std::FILE* out, const ClassDecl& decl, bool withRegistration, const char* base,
                     const char* prefix) {
  const char* name = decl.name.c_str();
  std::fprintf(out, "\npublic:\n\t%s%s() : %s%s(\"%s\") {", prefix, name, prefix, base, name);
  if (withRegistration) std::fprintf(out, " _req_%s(); ", name);
  std::fprintf(out, "}\nprotected:\n\t%s%s(const char* n) : %s%s(n) {", prefix, name, prefix, base);
  if (withRegistration) std::fprintf(out, " _req_%s(); ", name);
  std::fputs("}\n", out);
}

void emitServerStub(std::FILE* out, const ProcDecl& proc) {
  std::fprintf(out, "\tvoid svc_%s(void) {\n", proc.name.c_str());
  bool hasIn = false, hasOut = false;
  RpcForEach(proc.params, [&](const ParamDecl& param, int) {
    param.type->print(out, "\t\t");
    std::fprintf(out, " %s;\n", param.name.c_str());
    (IsIn(param) ? hasIn : hasOut) = true;
  });
  // The stream operator allocates a text as an array; its keeper frees it however the stub ends
  // (a request not yet whole leaves the stub at a later read, which throws).
  RpcForEach(proc.params, [&](const ParamDecl& param, int) {
    if (IsIn(param) && IsText(*param.type))
      std::fprintf(out, "		SvcTextKeeper keep_%s(%s);\n", param.name.c_str(),
                   param.name.c_str());
  });
  if (hasIn) {
    std::fputs("\t\t* this", out);
    RpcForEach(proc.params, [&](const ParamDecl& param, int) {
      if (IsIn(param)) std::fprintf(out, " >> %s", param.name.c_str());
    });
    std::fputs(";\n", out);
  }
  std::fputs(proc.result->isVoid() ? "\t\t" : "\t\t* this << ", out);
  std::fprintf(out, "%s(", proc.name.c_str());
  RpcForEach(proc.params, [&](const ParamDecl& param, int i) {
    std::fprintf(out, "%s%s", i ? ", " : "", param.name.c_str());
  });
  std::fputs(");\n", out);
  if (hasOut) {
    std::fputs("\t\t* this", out);
    RpcForEach(proc.params, [&](const ParamDecl& param, int) {
      if (!IsIn(param)) std::fprintf(out, " << %s", param.name.c_str());
    });
    std::fputs(" << svcflush;\n", out);
  } else if (!proc.result->isVoid()) {
    std::fputs("\t\t* this << svcflush;\n", out);
  }
  std::fputs("\t}\n", out);
}

void emitRequestTable(std::FILE* out, const ClassDecl& decl) {
  std::fprintf(out, "private:\n\tvoid _req_%s() {\n", decl.name.c_str());
  int first = decl.firstProcNumber();
  RpcForEach(decl.procs, [&](const ProcDecl& proc, int i) {
    std::fprintf(out, "\t\treqRegister(static_cast<SvcHandler>(&%s::svc_%s), %d);\n",
                 decl.name.c_str(), proc.name.c_str(), first + i);
  });
  std::fputs("\t}\n", out);
}

// A failed call gives zero, none or empty: the reads of a broken reply do already, and SvcReset
// clears what was read before the failure.
void emitProxyMethod(std::FILE* out, const ProcDecl& proc, int number, bool notConnected) {
  proc.result->print(out, "\t");
  std::fprintf(out, " %s(", proc.name.c_str());
  RpcForEach(proc.params, [&](const ParamDecl& param, int i) {
    if (i) std::fputs(", ", out);
    if (IsIn(param) && IsText(*param.type)) {
      std::fprintf(out, "const char* %s", param.name.c_str());
    } else if (IsIn(param) && param.type->isSimple()) {
      param.type->print(out, "");
      std::fprintf(out, " %s", param.name.c_str());
    } else {
      param.type->print(out, IsIn(param) ? "const " : "");
      std::fprintf(out, "& %s", param.name.c_str());
    }
  });
  std::fprintf(out, ") {\n\t\tint numproc = %d;\n", number);
  bool returns = !proc.result->isVoid();
  if (returns) {
    proc.result->print(out, "\t\t");
    std::fputs(" result{};\n", out);
  }
  if (notConnected) std::fputs("\t\tthis->reimport();\n", out);
  std::fputs("\t\tthis->callBegin();\n", out);
  std::fputs("\t\t(*(SvcSocket*)this) << numproc", out);
  RpcForEach(proc.params, [&](const ParamDecl& param, int) {
    if (IsIn(param)) std::fprintf(out, " << %s", param.name.c_str());
  });
  std::fputs(" << svcflush;\n", out);
  bool reading = false;
  if (returns) {
    std::fputs("\t\t(*(SvcSocket*)this) >> result", out);
    reading = true;
  }
  RpcForEach(proc.params, [&](const ParamDecl& param, int) {
    if (IsIn(param)) return;
    if (!reading) std::fputs("\t\t(*(SvcSocket*)this)", out);
    reading = true;
    std::fprintf(out, " >> %s", param.name.c_str());
  });
  if (reading) std::fputs(";\n", out);
  if (notConnected) std::fputs("\t\tthis->close();\n", out);
  if (reading) {
    std::fputs("\t\tif (this->callEnd() != 0) {\n", out);
    if (returns) std::fputs("\t\t\tSvcReset(result);\n", out);
    RpcForEach(proc.params, [&](const ParamDecl& param, int) {
      if (!IsIn(param)) std::fprintf(out, "\t\t\tSvcReset(%s);\n", param.name.c_str());
    });
    std::fputs("\t\t}\n", out);
  } else {
    std::fputs("\t\tthis->callEnd();\n", out);
  }
  if (returns) std::fputs("\t\treturn result;\n", out);
  std::fputs("\t}\n", out);
}

void emitProxyClass(std::FILE* out, const ClassDecl& decl) {
  const char* name = decl.name.c_str();
  if (decl.base)
    std::fprintf(out, "class proxy_%s : public proxy_%s {\n", name, decl.base->name.c_str());
  else
    std::fprintf(out, "class proxy_%s : public %s {\n", name, "SvcClient");
  if (decl.base == nullptr)
    std::fputs(
        "\t// A call that fails (no connection, a broken one, no reply by the deadline, an\n"
        "\t// unreadable reply) returns zero, none or empty; callStatus() and callReason() then\n"
        "\t// tell why. setDeadline(milliseconds) bounds each call (30 s by default).\n",
        out);
  emitServerCtors(out, decl, false, decl.base ? decl.base->name.c_str() : "SvcClient", "proxy_");
  std::fputs("public:\n", out);
  bool notConnected = !RpcProgramState().connected;
  if (notConnected)
    std::fputs(
        "\tint import(const char* filter) {\n\t\treturn (this->SvcClient::import(filter)==-1) ?\n"
        "\t\t\t-1 :\n\t\t\tthis->SvcClient::close();\n\t}\n",
        out);
  int first = decl.firstProcNumber();
  RpcForEach(decl.procs, [&](const ProcDecl& proc, int i) {
    emitProxyMethod(out, proc, first + i, notConnected);
  });
  std::fputs("};\n", out);
}

void emitCppClient(std::FILE* out) {
  RpcForEach(RpcProgramState().classes,
             [&](const ClassDecl& decl, int) { emitProxyClass(out, decl); });
}
