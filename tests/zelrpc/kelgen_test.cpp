// KEL back end on small descriptions: the texts of one procedure on each side, numbering inside
// a derived service, and the OUT parameter that KEL cannot carry.
#include "zelrpc/compiler/idl.h"
#include "zelrpc/compiler/kelgen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
namespace kelgen_test {

namespace {

// Parses the description and writes the KEL server or client part.
std::string Kel(const std::string& description, bool server, bool english = false) {
  std::FILE* in = std::tmpfile();
  std::fputs(description.c_str(), in);
  std::rewind(in);
  std::FILE* discard = std::fopen("/dev/null", "w");
  std::string error;
  EXPECT_EQ(IdlParse(in, "k.idl", discard, error), 0) << error;
  std::fclose(discard);
  std::fclose(in);
  RpcProgramState().kelEnglish = english;
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  server ? emitKelServer(out) : emitKelClient(out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  RpcProgramState().kelEnglish = false;
  return text;
}

const char* kCalc = "svc_class Calc { remote: int add(int a, int b); };";

TEST(KelGen, ServerTableCallsTheMethodWithTheReadArguments) {
  EXPECT_EQ(Kel(kCalc, true),
            "\n\nQuand (Non Defini? [Calc]) [\nDonner [Calc] DeclarerStructure (\n"
            "  [svcobj], TypeEntier\n)\n\n"
            "Donner [Calc___vtbl] AllouerTable TypeFonction 1\n"
            "\nCopier (Calc___vtbl : 0)\n  Fonction [(this) var val]\n"
            "  [\n    _SvcWrite this Calc_add this\n      _SvcRead this TypeEntier\n"
            "      _SvcRead this TypeEntier\n    _SvcSend this\n  ]\n]\n\n\n");
}

TEST(KelGen, ProxyWritesTheRequestAndReadsTheResult) {
  EXPECT_EQ(Kel(kCalc, false),
            "Donner [proxy_Calc] DeclarerStructure (\n  [svcobj], TypeEntier\n)\n\n"
            "Fonction [ Calc_add(this,a,b) var val]\n[\n  _SvcWrite this 0\n"
            "  _SvcWrite this a\n  _SvcWrite this b\n  _SvcSend this\n"
            "  Resultat _SvcRead this TypeEntier\n]\n\n\n\n\n");
}

TEST(KelGen, FlowResultIsReadAsAStreamInBothLanguages) {
  const char* description = "svc_class S { remote: Flow<int> items(); };";
  struct Case {
    bool english;
    const char* head;
    const char* status;
  } cases[] = {
      {false, "Fonction [ mode_remanent S_items(this) var val]", "Quand (Statut == 1) ["},
      {true, "Function [ mode_iterator S_items(this) var val]", "When (Status == 1) ["},
  };
  for (const Case& c : cases) {
    std::string text = Kel(description, false, c.english);
    EXPECT_NE(text.find(c.head), std::string::npos) << text;
    EXPECT_NE(text.find(c.status), std::string::npos) << text;
    EXPECT_NE(text.find("_SvcReadNext this 0 Type"), std::string::npos) << text;
  }
}

TEST(KelGen, DerivedServiceNumbersItsProceduresFromZero) {
  std::string text =
      Kel("svc_class A { remote: int a(); int b(); };\n"
          "svc_class B : public A { remote: int c(); };\n",
          false);
  EXPECT_NE(text.find("Fonction [ B_c(this) var val]\n[\n  _SvcWrite this 0\n"), std::string::npos)
      << text;
  text =
      Kel("svc_class A { remote: int a(); int b(); };\n"
          "svc_class B : public A { remote: int c(); };\n",
          true);
  EXPECT_NE(text.find("Donner [B___vtbl] AllouerTable TypeFonction 1\n\nCopier (B___vtbl : 0)"),
            std::string::npos)
      << text;
}

TEST(KelGen, OutParameterBecomesACommentAndAWarning) {
  const char* description = "svc_class S { remote: void get(OUT int& v); };";
  for (bool server : {true, false}) {
    testing::internal::CaptureStderr();
    std::string text = Kel(description, server);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OUT not supported in KEL");
    EXPECT_NE(text.find("/* OUT not supported in KEL */"), std::string::npos) << text;
  }
}

TEST(KelGen, FieldsOfAClassComeReversedThoseOfAStructureInOrder) {
  std::string text =
      Kel("svc_class C { int a; int b; remote: int f(); };\n"
          "svc_struct S { int a; int b; };\n",
          true);
  EXPECT_NE(text.find("[svcobj], TypeEntier,\n  [b], TypeEntier,\n  [a], TypeEntier\n)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  \"a\", TypeEntier,\n  \"b\", TypeEntier\n)"), std::string::npos) << text;
}

}  // namespace

}  // namespace kelgen_test
}  // namespace
