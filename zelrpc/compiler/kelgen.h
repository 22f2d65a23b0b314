// KEL back end of zelrpcc: structure declarations for every svc_struct and, per service class,
// either the server part (the service structure and its table of procedure functions) or the
// client part (the proxy structure and one function per procedure), in French or English
// keywords as the program state chooses. KEL procedures are numbered from 0 in each class.
// Writes only to the given file, and warnings on the standard error stream.
#pragma once

#include "zelrpc/compiler/model.h"

#include <cstdio>
#include <string>

// Writes the prefix and the KEL name of the type (the inner type's for Flow, Table and
// template types).
void kelTypeName(std::FILE* out, const char* prefix, const TypeRef& type);

void emitKelStruct(std::FILE* out, const StructDecl& decl);
void emitKelStructs(std::FILE* out);
void emitKelServerProc(std::FILE* out, const ProcDecl& proc, int index,
                       const std::string& className);
void emitKelServerClass(std::FILE* out, const ClassDecl& decl);
void emitKelServer(std::FILE* out);
void emitKelProxyProc(std::FILE* out, const ProcDecl& proc, int index,
                      const std::string& className);
void emitKelProxyClass(std::FILE* out, const ClassDecl& decl);
void emitKelClient(std::FILE* out);
