// Shared state of the description scanner (idl.l) and parser (idl.y), prefix zelyy: the copy
// output, the line counter, the brace depth, the recorded error and the declaration being
// built. Only the scanner, the parser and idl.cpp include it.
#pragma once

#include "zelrpc/compiler/model.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct IdlSection {
  bool remote = false;
  std::vector<std::unique_ptr<FieldDecl>> fields;
  std::vector<std::unique_ptr<ProcDecl>> procs;
};

struct IdlDeclarator {
  std::string name;
  int count;  // -1 for a plain field
};

struct IdlState {
  std::FILE* out = nullptr;  // none: the copy goes nowhere
  std::string inputName;
  int line = 0;
  int depth = 0;
  std::string pending;       // recorded syntax error, not yet printed
  bool stop = false;         // a second error came while one was pending
  int declarations = 0;      // declarations started so far
  int errorDeclaration = 0;  // the one the pending error was met in
  bool atEnd = false;        // the scanner met the end of the input

  // The declaration being built. Field lines go to the structure's or the class's leading
  // fields until a section starts, then to the last section.
  std::unique_ptr<StructDecl> structDecl;
  std::unique_ptr<ClassDecl> classDecl;
  bool inSection = false;
  bool hadBases = false;
  const ClassDecl* serviceBase = nullptr;
  std::vector<std::unique_ptr<FieldDecl>> fields;
  std::vector<IdlSection> sections;
  std::vector<IdlDeclarator> declarators;
  std::vector<std::unique_ptr<ParamDecl>> params;
};

IdlState& Idl();
void IdlWrite(const char* text, size_t size);
void IdlPuts(const char* text);
void IdlRecordError(const char* text);
// The same for a line other than the current one.
void IdlRecordErrorAt(int line, const char* text);
// The token the scanner cut last, quoted, or "the end of the input".
std::string IdlLastToken();
// The scanner's part of a fresh parse: initial state and a new input.
void IdlScanStart(std::FILE* in);
void IdlScanFinish();

int zelyylex();
int zelyyparse();
