/* Interface description grammar: svc_struct and svc_class declarations between stretches of
   copied C++ text. The actions build the model in the parse state (idlparse.h) and, when the
   class braces are met, write the server glue into the copy. The actions that write glue sit
   on reductions that need no look-ahead, so the glue lands right after the brace and before
   whatever text the scanner copies next. Lists are left-recursive so that long declarations
   never deepen the parser stack; the member order is rebuilt when a class ends. */

%define api.prefix {zelyy}
%define api.token.prefix {IDL_}
%define parse.error simple

%code requires {
#include <string>
class TypeRef;
}

%union {
  int number;
  std::string* text;
  TypeRef* type;
}

%code {
#include "zelrpc/compiler/idlparse.h"
#include "zelrpc/compiler/cppgen.h"
#include "zelrpc/compiler/runtimenames.h"

#include <algorithm>
#include <map>

#include "zelrpc/runtime/zelrpc.h"

void zelyyerror(const char* message);

namespace {

void StartClass(std::string* name) {
  IdlState& s = Idl();
  s.classDecl = std::make_unique<ClassDecl>();
  s.classDecl->name = std::move(*name);
  delete name;
  s.classDecl->base = s.serviceBase;
  s.inSection = false;
  if (s.serviceBase == nullptr) {
    IdlPuts(s.hadBases ? "," : ":");
    emitSvcServerBase(s.out);
  }
  IdlPuts("{");
  const char* base = s.serviceBase ? s.serviceBase->name.c_str() : "SvcServer";
  emitServerCtors(s.out, *s.classDecl, true, base, "");
}

/* Sections were written first to last; members come from the last section to the first, each
   section's in written order, after the leading fields in reverse written order. */
/* Each procedure gets a handler named after it: two of one name in a class, or in a class and
   one of its service bases, would make a server that does not compile; one named after a member
   of the run time's classes would hide that member in the generated server or proxy. */
void CheckProcedureNames(const ClassDecl& decl) {
  const IdlState& s = Idl();
  std::map<std::string, int> seen;
  for (const IdlSection& section : s.sections) {
    for (const auto& proc : section.procs) {
      if (const char* member = RunTimeMemberNamed(proc->name)) {
        IdlRecordErrorAt(proc->line, ("procedure " + proc->name + " of class " + decl.name +
                                      " would hide the run time's " + member)
                                         .c_str());
        return;
      }
      auto [at, fresh] = seen.emplace(proc->name, proc->line);
      if (!fresh) {
        IdlRecordErrorAt(proc->line, ("procedure " + proc->name + " is declared twice in class " +
                                      decl.name + " (first on line " +
                                      std::to_string(at->second) + ")")
                                         .c_str());
        return;
      }
      for (const ClassDecl* base = decl.base; base != nullptr; base = base->base) {
        const ProcDecl* same = nullptr;
        RpcForEach(base->procs, [&](const ProcDecl& p, int) {
          if (same == nullptr && p.name == proc->name) same = &p;
        });
        if (same != nullptr) {
          IdlRecordErrorAt(proc->line, ("procedure " + proc->name + " of class " + decl.name +
                                        " has the name of a procedure of its base " + base->name +
                                        " (line " + std::to_string(same->line) + ")")
                                           .c_str());
          return;
        }
      }
    }
  }
}

void FinishClass() {
  IdlState& s = Idl();
  CheckProcedureNames(*s.classDecl);
  ClassDecl* decl = s.classDecl.release();
  std::vector<FieldDecl*> fields;
  std::vector<ProcDecl*> procs;
  for (auto it = s.fields.rbegin(); it != s.fields.rend(); ++it) fields.push_back(it->release());
  for (auto section = s.sections.rbegin(); section != s.sections.rend(); ++section) {
    for (auto& field : section->fields) fields.push_back(field.release());
    for (auto& proc : section->procs) procs.push_back(proc.release());
  }
  s.fields.clear();
  s.sections.clear();
  int procCount = static_cast<int>(procs.size());
  RpcFillList(decl->fields, fields);
  RpcFillList(decl->procs, procs);
  // A procedure numbered past the run time's handler table would never be served: its callers
  // would wait for a reply that cannot come.
  int last = decl->firstProcNumber() + procCount - 1;
  if (last >= SvcServer::kMaxHandlers) {
    IdlRecordError(("class " + decl->name + " numbers its procedures up to " + std::to_string(last) +
                    ", past the " + std::to_string(SvcServer::kMaxHandlers) +
                    " procedures (0 to " + std::to_string(SvcServer::kMaxHandlers - 1) +
                    ") the run time serves").c_str());
  }
  IdlPuts("private:\n");
  RpcForEach(decl->procs, [&](const ProcDecl& proc, int) { emitServerStub(s.out, proc); });
  emitRequestTable(s.out, *decl);
  IdlPuts("}");
  RpcAddClass(decl);
  s.hadBases = false;
  s.serviceBase = nullptr;
}

void StartStruct(std::string* name) {
  IdlState& s = Idl();
  s.structDecl = std::make_unique<StructDecl>();
  s.structDecl->name = std::move(*name);
  delete name;
  s.inSection = false;
  IdlPuts("{");
}

void FinishStruct() {
  IdlState& s = Idl();
  StructDecl* decl = s.structDecl.release();
  std::vector<FieldDecl*> fields;
  for (auto& field : s.fields) fields.push_back(field.release());
  s.fields.clear();
  RpcFillList(decl->fields, fields);
  IdlPuts("}");
  RpcAddStruct(decl);
}

void AddBase(std::string* name) {
  IdlState& s = Idl();
  s.hadBases = true;
  if (s.serviceBase == nullptr) s.serviceBase = findClass(*name);
  delete name;
}

void StartSection(bool remote) {
  IdlState& s = Idl();
  s.sections.emplace_back();
  s.sections.back().remote = remote;
  s.inSection = true;
}

void AddFieldLine(TypeRef* type) {
  IdlState& s = Idl();
  TypeHandle shared(type);
  auto& target = s.inSection ? s.sections.back().fields : s.fields;
  for (IdlDeclarator& d : s.declarators) {
    if (d.count < 0)
      target.push_back(std::make_unique<FieldDecl>(shared, std::move(d.name)));
    else
      target.push_back(std::make_unique<ArrayFieldDecl>(shared, std::move(d.name), d.count));
  }
  s.declarators.clear();
}

void AddDeclarator(std::string* name, int count) {
  Idl().declarators.push_back({std::move(*name), count});
  delete name;
}

void AddParam(int direction, TypeRef* type, std::string* name) {
  auto param = std::make_unique<ParamDecl>();
  param->direction = direction;
  param->type = TypeHandle(type);
  param->name = std::move(*name);
  delete name;
  Idl().params.push_back(std::move(param));
}

void AddProc(TypeRef* result, std::string* name) {
  IdlState& s = Idl();
  auto proc = std::make_unique<ProcDecl>();
  proc->result = TypeHandle(result);
  proc->name = std::move(*name);
  proc->line = s.line + 1;
  delete name;
  std::vector<ParamDecl*> params;
  for (auto& param : s.params) params.push_back(param.release());
  s.params.clear();
  RpcFillList(proc->params, params);
  s.sections.back().procs.push_back(std::move(proc));
}

TypeRef* Simple(int code, std::string* text) {
  TypeRef* type = new BaseType(code, std::move(*text));
  delete text;
  return type;
}

/* Wraps a simple type, which it consumes, into Flow<> or Table<>. */
template <class Wrapped>
TypeRef* Wrap(TypeRef* simple) {
  TypeRef* type = new Wrapped(simple->code, simple->name);
  delete simple;
  return type;
}

TypeRef* WrapTemplate(std::string* templateName, TypeRef* simple) {
  TypeRef* type = new TemplateType(*templateName, simple->code, simple->name);
  delete templateName;
  delete simple;
  return type;
}

}  // namespace
}

%token SVC_CLASS SVC_STRUCT CONST FLOW TABLE REMOTE ACCESS VIRTUAL PURE LBRACE RBRACE
%token <text> CHAR UCHAR SHORT USHORT INT UINT FLOAT DOUBLE CHARPTR VOID IDENT
%token <number> NUMBER IN OUT
%nterm <text> name
%nterm <type> type simple
%nterm <number> direction

%destructor { delete $$; } <text> <type>

%%

program:
    %empty
  | program class_declaration RBRACE    { FinishClass(); }
  | program struct_declaration RBRACE   { FinishStruct(); }
  ;

struct_declaration:
    struct_header fields
  ;

struct_header:
    SVC_STRUCT name LBRACE              { StartStruct($2); }
  ;

class_declaration:
    class_header sections
  | class_header fields sections
  ;

class_header:
    SVC_CLASS name LBRACE               { StartClass($2); }
  | SVC_CLASS name ':' bases LBRACE     { StartClass($2); }
  ;

bases:
    base
  | bases ',' base
  ;

base:
    base_prefix name                    { AddBase($2); }
  ;

base_prefix:
    %empty
  | ACCESS
  | ACCESS VIRTUAL
  | VIRTUAL ACCESS
  | VIRTUAL
  ;

name:
    IDENT
  ;

sections:
    %empty
  | sections REMOTE ':'                 { StartSection(true); }
    procedures
  | sections ACCESS ':'                 { StartSection(false); }
    fields
  ;

procedures:
    %empty
  | procedures procedure
  ;

procedure:
    virtual_opt type IDENT '(' ')' pure_opt ';'              { AddProc($2, $3); }
  | virtual_opt type IDENT '(' parameters ')' pure_opt ';'   { AddProc($2, $3); }
  | error ';'                                                { YYABORT; }
  ;

virtual_opt:
    %empty
  | VIRTUAL
  ;

pure_opt:
    %empty
  | PURE
  ;

type:
    simple
  | FLOW '<' simple '>'                 { $$ = Wrap<FlowType>($3); }
  | TABLE '<' simple '>'                { $$ = Wrap<TableType>($3); }
  | IDENT '<' simple '>'                { $$ = WrapTemplate($1, $3); }
  ;

simple:
    IDENT                               { $$ = Simple(kRpcNamed, $1); }
  | CHAR                                { $$ = Simple(kRpcChar, $1); }
  | UCHAR                               { $$ = Simple(kRpcUChar, $1); }
  | SHORT                               { $$ = Simple(kRpcShort, $1); }
  | USHORT                              { $$ = Simple(kRpcUShort, $1); }
  | INT                                 { $$ = Simple(kRpcInt, $1); }
  | UINT                                { $$ = Simple(kRpcUInt, $1); }
  | FLOAT                               { $$ = Simple(kRpcFloat, $1); }
  | DOUBLE                              { $$ = Simple(kRpcDouble, $1); }
  | CHARPTR                             { $$ = Simple(kRpcCharPtr, $1); }
  | VOID                                { $$ = Simple(kRpcVoid, $1); }
  ;

parameters:
    parameter
  | parameters ',' parameter
  ;

parameter:
    direction type '&' IDENT            { AddParam($1, $2, $4); }
  | direction type IDENT                { AddParam($1, $2, $3); }
  ;

direction:
    %empty                              { $$ = 0; }
  | CONST                               { $$ = 0; }
  | IN                                  { $$ = 0; }
  | IN CONST                            { $$ = 0; }
  | OUT                                 { $$ = 1; }
  ;

fields:
    field_line
  | fields field_line
  ;

/* A field line that does not parse is skipped up to its ";" and its error forgotten. A line
   whose ";" could only be found in a later declaration (its own declaration's brace closed
   first) is no field line: that error stands, rather than the later declaration being lost. */
field_line:
    type declarators ';'                { AddFieldLine($1); }
  | error ';'                           {
                                          if (Idl().stop) YYABORT;
                                          if (Idl().declarations != Idl().errorDeclaration)
                                            YYABORT;
                                          Idl().declarators.clear();
                                          Idl().pending.clear();
                                          yyerrok;
                                        }
  ;

declarators:
    declarator
  | declarators ',' declarator
  ;

declarator:
    IDENT                               { AddDeclarator($1, -1); }
  | IDENT '[' NUMBER ']'                { AddDeclarator($1, $3); }
  ;

%%

void zelyyerror(const char* message) {
  if (std::string(message) == "memory exhausted") {
    IdlRecordError("yacc stack overflow");
    return;
  }
  IdlRecordError((std::string(message) + " at " + IdlLastToken()).c_str());
}
