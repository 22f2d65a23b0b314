// Interface model of zelrpcc: type references, remote procedures, data fields, structures and
// service classes, and the run's program state (the declared classes and structures, in
// declaration order, and the back-end choices). The parser fills it and the back ends read it;
// it owns every declaration it holds and never writes output beyond a type's own spelling.
#pragma once

#include "zelrpc/runtime/zelrpc.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

enum RpcTypeCode {
  kRpcChar = 0,
  kRpcInt = 1,
  kRpcDouble = 2,
  kRpcCharPtr = 3,
  kRpcUChar = 4,
  kRpcUInt = 5,
  kRpcShort = 6,
  kRpcUShort = 7,
  kRpcFloat = 8,
  kRpcVoid = 9,
  kRpcNamed = 10,
};

// A type as written in a declaration: a simple type, or one wrapped in Flow<>, Table<> or a
// named template. code and name are those of the simple type (the inner one when wrapped).
class TypeRef {
 public:
  TypeRef(int code, std::string name) : code(code), name(std::move(name)) {}
  virtual ~TypeRef() = default;
  virtual void print(std::FILE* out, const char* prefix) const = 0;
  virtual int isFlow() const { return 0; }
  virtual int isTable() const { return 0; }
  virtual int isTemplate() const { return 0; }
  virtual int isSimple() const { return 0; }

  bool isVoid() const { return isSimple() && code == kRpcVoid; }

  int code;
  std::string name;
};

class BaseType : public TypeRef {
 public:
  using TypeRef::TypeRef;
  void print(std::FILE* out, const char* prefix) const override;
  int isSimple() const override { return 1; }
};

class FlowType : public TypeRef {
 public:
  using TypeRef::TypeRef;
  void print(std::FILE* out, const char* prefix) const override;
  int isFlow() const override { return 1; }
};

class TableType : public TypeRef {
 public:
  using TypeRef::TypeRef;
  void print(std::FILE* out, const char* prefix) const override;
  int isTable() const override { return 1; }
};

class TemplateType : public TypeRef {
 public:
  TemplateType(std::string templateName, int code, std::string name)
      : TypeRef(code, std::move(name)), templateName(std::move(templateName)) {}
  void print(std::FILE* out, const char* prefix) const override;
  int isTemplate() const override { return 1; }

  std::string templateName;
};

using TypeHandle = std::shared_ptr<const TypeRef>;

struct ParamDecl {
  int direction = 0;  // 0 in, 1 out
  std::string name;
  TypeHandle type;
};

class MemberDecl {
 public:
  virtual ~MemberDecl() = default;
  virtual int isField() const = 0;
};

class FieldDecl : public MemberDecl {
 public:
  FieldDecl(TypeHandle type, std::string name) : type(std::move(type)), name(std::move(name)) {}
  int isField() const override { return 1; }
  // Element count of an array field; -1 for a plain field.
  virtual int arraySize() const { return -1; }

  TypeHandle type;
  std::string name;
};

class ArrayFieldDecl : public FieldDecl {
 public:
  ArrayFieldDecl(TypeHandle type, std::string name, int count)
      : FieldDecl(std::move(type), std::move(name)), count(count) {}
  int arraySize() const override { return count; }

  int count;
};

class ProcDecl : public MemberDecl {
 public:
  ~ProcDecl() override { params.deleteAll(); }
  int isField() const override { return 0; }

  TypeHandle result;
  std::string name;
  List<ParamDecl> params;
  int line = 0;  // of the description, where the declaration ends
};

struct StructDecl {
  ~StructDecl() { fields.deleteAll(); }

  std::string name;
  List<FieldDecl> fields;
};

class ClassDecl {
 public:
  ~ClassDecl() {
    fields.deleteAll();
    procs.deleteAll();
  }
  // Number of procedures of the whole chain of service bases.
  int firstProcNumber() const;

  std::string name;
  const ClassDecl* base = nullptr;  // service base, declared earlier
  List<FieldDecl> fields;
  List<ProcDecl> procs;
};

// Moves the items of a vector into a list in the same order, in one pass.
template <class T>
void RpcFillList(List<T>& list, std::vector<T*>& items) {
  ListIterator<T> it(list, list.count());
  for (T* item : items) it.append(item);
  items.clear();
}

// Calls f on each item of a list in order, with its position.
template <class T, class F>
void RpcForEach(const List<T>& list, F f) {
  int i = 0;
  for (ListNode<T>* node = list.head(); node; node = node->next) f(*node->item, i++);
}

struct RpcProgram {
  ~RpcProgram() {
    classes.deleteAll();
    structs.deleteAll();
  }

  List<ClassDecl> classes;
  List<StructDecl> structs;
  bool kelEnglish = false;
  bool connected = true;
};

// The run's program state.
RpcProgram& RpcProgramState();
// Forgets every declaration; the back-end choices stay.
void RpcProgramReset();
void RpcAddClass(ClassDecl* decl);
void RpcAddStruct(StructDecl* decl);
// The first declared class of that name, or none.
const ClassDecl* findClass(const std::string& name);
