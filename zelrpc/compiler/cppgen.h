// C++ back end of zelrpcc: the server glue that the parser writes into the copied description
// (base SvcServer, constructors, one stub per procedure, the registration function) and the
// client header of proxy classes derived from SvcClient. Both sides number the procedures
// alike: a class continues the numbering of its service bases. Writes only to the given file.
#pragma once

#include "zelrpc/compiler/model.h"

#include <cstdio>
#include <string>

// The text after the last "/", then after the last "\", up to its last ".".
std::string baseName(const std::string& path);
void emitHeaderGuard(std::FILE* out, const std::string& outputPath);

void emitSvcServerBase(std::FILE* out);
void emitServerCtors(std::FILE* out, const ClassDecl& decl, bool withRegistration, const char* base,
                     const char* prefix);
void emitServerStub(std::FILE* out, const ProcDecl& proc);
void emitRequestTable(std::FILE* out, const ClassDecl& decl);

void emitProxyMethod(std::FILE* out, const ProcDecl& proc, int number, bool notConnected);
void emitProxyClass(std::FILE* out, const ClassDecl& decl);
// Every class's proxy, in declaration order.
void emitCppClient(std::FILE* out);
