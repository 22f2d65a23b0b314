// Interface model: type spellings, procedure numbering and the program's declaration lists.
#include "zelrpc/compiler/model.h"

namespace {

struct {
  RpcProgram program;
} g;

}  // namespace

void BaseType::print(std::FILE* out, const char* prefix) const {
  std::fprintf(out, "%s%s", prefix, name.c_str());
}

void FlowType::print(std::FILE* out, const char* prefix) const {
  std::fprintf(out, "%sFlow<%s>", prefix, name.c_str());
}

void TableType::print(std::FILE* out, const char* prefix) const {
  std::fprintf(out, "%sTable<%s>", prefix, name.c_str());
}

void TemplateType::print(std::FILE* out, const char* prefix) const {
  std::fprintf(out, "%s%s<%s>", prefix, templateName.c_str(), name.c_str());
}

int ClassDecl::firstProcNumber() const {
  int count = 0;
  for (const ClassDecl* b = base; b; b = b->base) count += b->procs.count();
  return count;
}

RpcProgram& RpcProgramState() { return g.program; }

void RpcProgramReset() {
  g.program.classes.deleteAll();
  g.program.structs.deleteAll();
}

void RpcAddClass(ClassDecl* decl) { g.program.classes.insert(decl, -1); }

void RpcAddStruct(StructDecl* decl) { g.program.structs.insert(decl, -1); }

const ClassDecl* findClass(const std::string& name) {
  for (ListNode<ClassDecl>* node = g.program.classes.head(); node; node = node->next)
    if (node->item->name == name) return node->item;
  return nullptr;
}
