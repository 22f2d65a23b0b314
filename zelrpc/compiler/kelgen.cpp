// KEL back end: structures, server parts and client proxies.
#include "zelrpc/compiler/kelgen.h"

#include "zelrpc/compiler/kelwords.h"

namespace {

const KelWords& W() { return KelWordsFor(RpcProgramState().kelEnglish); }

const char* kOutComment = "/* OUT not supported in KEL */";

/* KEL has no OUT parameters: the script gets a comment where the parameter would go. */
void OutNotSupported(std::FILE* out) {
  std::fputs(kOutComment, out);
  std::fputs("OUT not supported in KEL", stderr);
}

/* The type part of a data field of a service structure or a structure. */
void ArrayType(std::FILE* out, const FieldDecl& field) {
  kelTypeName(out, W().declareArray, *field.type);
  std::fprintf(out, " %d", field.arraySize());
}

}  // namespace

void kelTypeName(std::FILE* out, const char* prefix, const TypeRef& type) {
  const KelWords& w = W();
  const char* name = "";
  switch (type.code) {
    case kRpcNamed: name = type.name.c_str(); break;
    case kRpcChar:
    case kRpcUChar: name = w.charType; break;
    case kRpcInt:
    case kRpcUInt:
    case kRpcShort:
    case kRpcUShort: name = w.intType; break;
    case kRpcDouble:
    case kRpcFloat: name = w.realType; break;
    case kRpcCharPtr: name = w.addressName; break;
    default: break;
  }
  std::fprintf(out, "%s%s", prefix, name);
}

void emitKelStruct(std::FILE* out, const StructDecl& decl) {
  const KelWords& w = W();
  std::fprintf(out, w.whenUndefined, decl.name.c_str());
  std::fprintf(out, w.set, decl.name.c_str());
  std::fputs(w.declareStructure, out);
  RpcForEach(decl.fields, [&](const FieldDecl& field, int i) {
    std::fprintf(out, "%s\"%s", i ? ",\n  " : "  ", field.name.c_str());
    if (field.type->isTable()) {
      std::fputs(w.addressType, out);
    } else if (field.arraySize() >= 0) {
      std::fputs("\", ", out);
      ArrayType(out, field);
    } else {
      kelTypeName(out, "\", ", *field.type);
    }
  });
  std::fputs("\n)\n]\n\n\n", out);
}

void emitKelStructs(std::FILE* out) {
  RpcForEach(RpcProgramState().structs,
             [&](const StructDecl& decl, int) { emitKelStruct(out, decl); });
}

void emitKelServerProc(std::FILE* out, const ProcDecl& proc, int index,
                       const std::string& className) {
  const KelWords& w = W();
  const char* cls = className.c_str();
  std::fprintf(out, w.copy, cls, "___vtbl", index);
  std::fputs(w.serverFunction, out);
  const TypeRef& result = *proc.result;
  const char* call = result.isFlow()    ? "  [\n    _SvcWriteStream this 0 %s_%s this"
                     : result.isTable() ? "  [\n    _SvcWriteTable this %s_%s this"
                     : result.isVoid()  ? "  [\n    %s_%s this"
                                        : "  [\n    _SvcWrite this %s_%s this";
  std::fprintf(out, call, cls, proc.name.c_str());
  int flow = 1;
  RpcForEach(proc.params, [&](const ParamDecl& param, int) {
    if (param.type->isFlow()) {
      std::fprintf(out, "\n      _SvcReadStream this %d ", flow++);
      kelTypeName(out, "", *param.type);
    } else if (param.type->isTable()) {
      kelTypeName(out, "\n      _SvcReadTable this ", *param.type);
    } else if (param.direction == 0) {
      kelTypeName(out, "\n      _SvcRead this ", *param.type);
    } else {
      OutNotSupported(out);
    }
  });
  if (!result.isVoid()) std::fputs("\n    _SvcSend this", out);
  std::fputs("\n  ]\n", out);
}

void emitKelServerClass(std::FILE* out, const ClassDecl& decl) {
  const KelWords& w = W();
  const char* cls = decl.name.c_str();
  std::fputs("\n\n", out);
  std::fprintf(out, w.whenUndefined, cls);
  std::fprintf(out, w.set, cls);
  std::fputs(w.declareService, out);
  RpcForEach(decl.fields, [&](const FieldDecl& field, int) {
    std::fprintf(out, ",\n  [%s", field.name.c_str());
    if (field.arraySize() >= 0) {
      std::fputs("], ", out);
      ArrayType(out, field);
    } else {
      kelTypeName(out, "], ", *field.type);
    }
  });
  std::fputs("\n)\n\n", out);
  std::fprintf(out, w.setTable, cls, "___vtbl");
  std::fprintf(out, w.allocateTable, decl.procs.count());
  RpcForEach(decl.procs,
             [&](const ProcDecl& proc, int i) { emitKelServerProc(out, proc, i, decl.name); });
  std::fputs("]\n\n\n", out);
}

void emitKelServer(std::FILE* out) {
  emitKelStructs(out);
  RpcForEach(RpcProgramState().classes,
             [&](const ClassDecl& decl, int) { emitKelServerClass(out, decl); });
}

void emitKelProxyProc(std::FILE* out, const ProcDecl& proc, int index,
                      const std::string& className) {
  const KelWords& w = W();
  const TypeRef& result = *proc.result;
  bool flowResult = result.isFlow();
  std::fputs(flowResult ? w.iteratorFunction : w.function, out);
  std::fprintf(out, "%s_%s(this", className.c_str(), proc.name.c_str());
  RpcForEach(proc.params,
             [&](const ParamDecl& param, int) { std::fprintf(out, ",%s", param.name.c_str()); });
  std::fputs(") var val]\n[\n", out);
  bool notConnected = !RpcProgramState().connected;
  if (notConnected) std::fputs("  _SvcReimport this\n", out);
  const char* indent = "";
  if (flowResult) {
    std::fputs(w.whenStatusOk, out);
    indent = "  ";
  }
  std::fprintf(out, "  _SvcWrite this %d\n", index);
  int flow = 1;
  RpcForEach(proc.params, [&](const ParamDecl& param, int) {
    const char* name = param.name.c_str();
    std::fputs(indent, out);
    if (param.type->isTable()) {
      std::fprintf(out, "  _SvcWriteTable this %s", name);
    } else if (param.type->isFlow()) {
      std::fprintf(out, "%s%s) [\n      _SvcWriteNext this %d %s", w.whileStreamGoesOn, name, flow,
                   name);
      std::fprintf(out, "%s%s]\n    ]\n    _SvcWriteFlush this %d", w.nextOf, name, flow);
      ++flow;
    } else if (param.direction == 0) {
      std::fprintf(out, "  _SvcWrite this %s", name);
    } else {
      OutNotSupported(out);
    }
    std::fputs("\n", out);
  });
  std::fprintf(out, "%s  _SvcSend this", indent);
  if (flowResult) {
    kelTypeName(out, "\n    _SvcReadFlush this 0 ", result);
    std::fputs("\n  ]", out);
    kelTypeName(out, w.setValueNext, result);
  }
  if (notConnected) std::fputs("\n  SvcClose this\n", out);
  if (flowResult) {
    std::fputs(w.whenStreamEnds, out);
    std::fputs(w.returnValue, out);
  } else if (result.isTable()) {
    kelTypeName(out, w.returnTable, result);
  } else if (!result.isVoid()) {
    kelTypeName(out, w.returnRead, result);
  }
  std::fputs("\n]\n\n", out);
}

void emitKelProxyClass(std::FILE* out, const ClassDecl& decl) {
  const KelWords& w = W();
  std::fprintf(out, w.setProxy, decl.name.c_str());
  std::fputs(w.declareService, out);
  std::fputs("\n)\n\n", out);
  RpcForEach(decl.procs,
             [&](const ProcDecl& proc, int i) { emitKelProxyProc(out, proc, i, decl.name); });
  std::fputs("\n\n\n", out);
}

void emitKelClient(std::FILE* out) {
  emitKelStructs(out);
  RpcForEach(RpcProgramState().classes,
             [&](const ClassDecl& decl, int) { emitKelProxyClass(out, decl); });
}
