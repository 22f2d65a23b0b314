// Interface description reading: the copied text, the model built from the declarations, and
// the syntax errors with their lines.
#include "zelrpc/compiler/idl.h"
#include "zelrpc/compiler/model.h"
#include "tests/support/pattern.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {
namespace idl_test {

namespace {

struct Parsed {
  int status;
  std::string copy;
  std::string error;
};

Parsed Parse(const std::string& text) {
  std::FILE* in = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), in);
  std::rewind(in);
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  Parsed result;
  result.status = IdlParse(in, "calc.idl", out, result.error);
  std::fclose(out);
  std::fclose(in);
  result.copy.assign(buffer, size);
  std::free(buffer);
  return result;
}

// The spelling, the code and the kind letters: S simple, F Flow, T Table, P template.
std::string TypeText(const TypeRef& type) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  type.print(out, "");
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  text += "/" + std::to_string(type.code) + "/";
  if (type.isSimple()) text += "S";
  if (type.isFlow()) text += "F";
  if (type.isTable()) text += "T";
  if (type.isTemplate()) text += "P";
  return text;
}

std::string Fields(const List<FieldDecl>& fields) {
  std::string text;
  RpcForEach(fields, [&](const FieldDecl& f, int) {
    text += (text.empty() ? "" : " ") + f.name;
    if (f.arraySize() >= 0) text += "[" + std::to_string(f.arraySize()) + "]";
  });
  return text;
}

std::string Procs(const List<ProcDecl>& procs) {
  std::string text;
  RpcForEach(procs, [&](const ProcDecl& p, int) { text += (text.empty() ? "" : " ") + p.name; });
  return text;
}

const ClassDecl& OnlyClass(int position = 0) {
  return *RpcProgramState().classes.nodeAt(position)->item;
}

TEST(IdlCopy, DeclarationsAreCopiedWithTheirKeywordsRewritten) {
  struct Case {
    const char* input;
    const char* copy;
  } cases[] = {
      {"int x;\n", "int x;\n"},
      {"svc_struct S { int a; };", "struct S { int a; };"},
      {"svc_class C {\nremote:\n  int f(IN int a, OUT int& b);\n};", "class C :"},
      {"// svc_class X {\n/* svc_struct Y { */ int z;\n",
       "// svc_class X {\n/* svc_struct Y { */ int z;\n"},
      {"svc_struct S { int a; /* { } */ // }\n char* p; };",
       "struct S { int a; /* { } */ // }\n char* p; };"},
      {"svc_struct S {\r\n  int a;\r\n};\r\n", "struct S {\n  int a;\n};\n"},
      {"svc_class C { remote: virtual int f() = 0; int g()=0; };", "class C :"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.input);
    EXPECT_EQ(p.status, 0) << c.input << p.error;
    EXPECT_EQ(p.copy.substr(0, std::string(c.copy).size()), c.copy) << c.input;
  }
}

TEST(IdlCopy, RemoteBecomesPublicAndDirectionsAreDropped) {
  Parsed p = Parse("svc_class C {\nremote:\n  int f(IN const int a, OUT int& b);\n};\n");
  ASSERT_EQ(p.status, 0) << p.error;
  EXPECT_NE(p.copy.find("public:\n  int f( const int a,  int& b);\n"), std::string::npos) << p.copy;
}

TEST(IdlCopy, WordContainingSvcClassStartsADeclarationAfterNineLetters) {
  Parsed p = Parse("svc_classes { int a; remote: int f(); };\n");
  ASSERT_EQ(p.status, 0) << p.error;
  EXPECT_EQ(p.copy.substr(0, 9), "classes :");
  EXPECT_EQ(OnlyClass().name, "es");
}

TEST(IdlCopy, LongTokensAndLinesAreCopiedWhole) {
  std::string name(100000, 'n');
  std::string comment = "// " + std::string(200000, 'c') + "\n";
  Parsed p = Parse(comment + "svc_struct " + name + " { int " + name + "; };\n");
  ASSERT_EQ(p.status, 0) << p.error;
  EXPECT_EQ(RpcProgramState().structs.head()->item->name, name);
  EXPECT_EQ(p.copy, comment + "struct " + name + " { int " + name + "; };\n");
}

TEST(IdlCopy, InlineBodyIsCopiedWholeAndItsLineSkipped) {
  Parsed p = Parse(
      "svc_class C {\npublic:\n  int get() { if (x) { /* } */ return 1; } return 0; }\n"
      "  int w;\n  int v;\nremote:\n  int f();\n};\n");
  ASSERT_EQ(p.status, 0) << p.error;
  EXPECT_NE(p.copy.find("  int get() { if (x) { /* } */ return 1; } return 0; }\n  int w;\n"),
            std::string::npos)
      << p.copy;
  // The body's line runs up to the next ";", so the field after it goes with it.
  EXPECT_EQ(Fields(OnlyClass().fields), "v");
  EXPECT_EQ(Procs(OnlyClass().procs), "f");
}

TEST(IdlModel, ClassMembersComeFromTheLastSectionToTheFirst) {
  Parsed p = Parse(
      "svc_class C {\n int x; int y;\nremote:\n int a(); int b();\n"
      "public:\n int f1; int f2;\nremote:\n int c(); int d();\nprotected:\n int g1;\n};\n");
  ASSERT_EQ(p.status, 0) << p.error;
  EXPECT_EQ(Procs(OnlyClass().procs), "c d a b");
  EXPECT_EQ(Fields(OnlyClass().fields), "y x g1 f1 f2");
}

TEST(IdlModel, DeclaratorsOfOneLineAreSeparateFields) {
  ASSERT_EQ(Parse("svc_struct S { int a, b[4]; char* p; };").status, 0);
  EXPECT_EQ(Fields(RpcProgramState().structs.head()->item->fields), "a b[4] p");
  ASSERT_EQ(Parse("svc_class C { int a, b; int c; };").status, 0);
  EXPECT_EQ(Fields(OnlyClass().fields), "c b a");
  ASSERT_EQ(Parse("svc_class C { public: int a, b; int c; };").status, 0);
  EXPECT_EQ(Fields(OnlyClass().fields), "a b c");
}

TEST(IdlModel, TypesGetTheirCodesAndWrappers) {
  Parsed p = Parse(
      "svc_struct S { char a; unsigned char b; short c; unsigned short d; int e;\n"
      " unsigned int f; float g; double h; char* i; Point j; Flow<int> k; Flot<char*> l;\n"
      " Table<double> m; Vector<Point> n; };");
  ASSERT_EQ(p.status, 0) << p.error;
  std::string types;
  RpcForEach(RpcProgramState().structs.head()->item->fields,
             [&](const FieldDecl& f, int) { types += TypeText(*f.type) + " "; });
  EXPECT_EQ(types,
            "char/0/S unsigned char/4/S short/6/S unsigned short/7/S int/1/S unsigned int/5/S "
            "float/8/S double/2/S char*/3/S Point/10/S Flow<int>/1/F Flow<char*>/3/F "
            "Table<double>/2/T Vector<Point>/10/P ");
}

TEST(IdlModel, ParametersKeepOrderAndOnlyOutIsOutward) {
  Parsed p = Parse(
      "svc_class C { remote: void f(int a, const int b, IN int c, IN const int d, OUT int& e,"
      " int& g); };");
  ASSERT_EQ(p.status, 0) << p.error;
  std::string params;
  RpcForEach(OnlyClass().procs.head()->item->params, [&](const ParamDecl& param, int) {
    params += param.name + std::to_string(param.direction);
  });
  EXPECT_EQ(params, "a0b0c0d0e1g0");
  EXPECT_TRUE(OnlyClass().procs.head()->item->result->isVoid());
  EXPECT_EQ(OnlyClass().procs.head()->item->isField(), 0);
  ASSERT_EQ(Parse("svc_struct S { int a, b[2]; };").status, 0);
  RpcForEach(RpcProgramState().structs.head()->item->fields,
             [](const FieldDecl& f, int) { EXPECT_EQ(f.isField(), 1) << f.name; });
}

TEST(IdlModel, ServiceBaseIsTheFirstBaseDeclaredEarlier) {
  Parsed p = Parse(
      "svc_class A { remote: int a(); };\n"
      "svc_class B : public Later, virtual public A { remote: int b(); };\n"
      "svc_class D : private B, A { remote: int d(); };\n"
      "svc_class E : public Later { remote: int e(); };\n"
      "svc_class Later { remote: int l(); };\n");
  ASSERT_EQ(p.status, 0) << p.error;
  EXPECT_EQ(OnlyClass(1).base, &OnlyClass(0));
  EXPECT_EQ(OnlyClass(2).base, &OnlyClass(1));
  EXPECT_EQ(OnlyClass(3).base, nullptr);
  EXPECT_EQ(OnlyClass(2).firstProcNumber(), 2);
  EXPECT_NE(p.copy.find("class E : public Later , public SvcServer {"), std::string::npos);
  EXPECT_NE(p.copy.find("class D : private B, A {\npublic:\n\tD() : B(\"D\")"), std::string::npos);
}

TEST(IdlErrors, RefusedDescriptionsNameTheirLineAndTheToken) {
  struct Case {
    const char* input;
    const char* error;  // empty: the description parses
  } cases[] = {
      {"svc_class C { remote: int f(char *p); };", "calc.idl:1: syntax error at \"*\"\n"},
      {"svc_class C { remote: int f(char* p); };", ""},
      {"svc_class C {\nremote:\n int f(unsigned  int p);\n};",
       "calc.idl:3: syntax error at \"int\"\n"},
      {"svc_class C { remote: int f(unsigned int p); };", ""},
      {"svc_class C { remote: virtual int f() =\t 0; };", ""},
      {"svc_class C { remote: virtual int f() = 1; };", "calc.idl:1: syntax error at \"=\"\n"},
      {"\n\nsvc_class C {\n remote:\n int f(int a int b);\n};\n",
       "calc.idl:5: syntax error at \"int\"\n"},
      {"svc_struct S { };", "calc.idl:1: syntax error at \"}\"\n"},
      {"svc_struct S { int a;\n", "calc.idl:2: syntax error at the end of the input\n"},
      {"svc_class C { remote: int f(\r); };", "calc.idl:1: syntax error at \"\\x0D\"\n"},
      {"svc_struct S { int a[99999999999]; };", ""},
      {"svc_class C { remote: int f() { return 1; } };", "calc.idl:1: syntax error at \"{\"\n"},
      {"svc_struct S { int a; }; svc_class C { remote: int f(@); };",
       "calc.idl:1: syntax error at \"\\x00\"\n"},
      // Procedures of one name: their handlers would clash in the generated server.
      {"svc_class S {\nremote:\n  int f(int a);\n  int f(double a);\n};\n",
       "calc.idl:4: procedure f is declared twice in class S (first on line 3)\n"},
      {"svc_class S {\nremote:\n  int f(int a);\npublic:\n  int n;\nremote:\n  void f();\n};\n",
       "calc.idl:7: procedure f is declared twice in class S (first on line 3)\n"},
      {"svc_class A {\nremote:\n  int f();\n};\nsvc_class B : public A {\nremote:\n  int g();\n"
       "  int f(int x);\n};\n",
       "calc.idl:8: procedure f of class B has the name of a procedure of its base A (line 3)\n"},
      {"svc_class A {\nremote:\n  int f();\n};\nsvc_class B : public A {\nremote:\n  int g();\n};\n"
       "svc_class C : public B {\nremote:\n  void f();\n};\n",
       "calc.idl:11: procedure f of class C has the name of a procedure of its base A (line 3)\n"},
      {"svc_class A {\nremote:\n  int f();\n};\nsvc_class B {\nremote:\n  int f();\n};\n", ""},
      // Procedures named after a member of the run time's classes would hide it.
      {"svc_class P {\nremote:\n  int connect(int a);\n};\n",
       "calc.idl:3: procedure connect of class P would hide the run time's SvcSocket::connect\n"},
      {"svc_class P {\nremote:\n  void listen();\n};\n",
       "calc.idl:3: procedure listen of class P would hide the run time's SvcServer::listen\n"},
      {"svc_class P {\nremote:\n  int close();\n};\n",
       "calc.idl:3: procedure close of class P would hide the run time's SvcSocket::close\n"},
      {"svc_class P {\nremote:\n  void error(char* text);\n};\n",
       "calc.idl:3: procedure error of class P would hide the run time's SvcSocket::error\n"},
      {"svc_class P {\nremote:\n  int import(char* name);\n};\n",
       "calc.idl:3: procedure import of class P would hide the run time's SvcClient::import\n"},
      {"svc_class P {\nremote:\n  int fd();\n};\n",
       "calc.idl:3: procedure fd of class P would hide the run time's SvcSocket::fd\n"},
      {"svc_class P {\nremote:\n  int callStatus();\n};\n",
       "calc.idl:3: procedure callStatus of class P would hide the run time's "
       "SvcSocket::callStatus\n"},
      {"svc_class P {\nremote:\n  void disconnect();\n};\n",
       "calc.idl:3: procedure disconnect of class P would hide the run time's "
       "SvcSocket::disconnect\n"},
      {"svc_class P {\nremote:\n  void dropConnection(int c);\n};\n",
       "calc.idl:3: procedure dropConnection of class P would hide the run time's "
       "SvcServer::dropConnection\n"},
      {"svc_class P {\nremote:\n  int reqRegister(int n);\n};\n",
       "calc.idl:3: procedure reqRegister of class P would hide the run time's "
       "SvcServer::reqRegister\n"},
      {"svc_class A {\nremote:\n  int f();\n};\nsvc_class B : public A {\nremote:\n"
       "  int g();\n  void reconnect();\n};\n",
       "calc.idl:8: procedure reconnect of class B would hide the run time's "
       "SvcSocket::reconnect\n"},
      {"svc_class P {\nremote:\n  int connectTo(int a);\n  int Connect(int b);\n};\n", ""},
  };
  for (Case& c : cases) {
    std::string input = c.input;
    if (input.find('@') != std::string::npos) input[input.find('@')] = '\0';
    Parsed p = Parse(input);
    EXPECT_EQ(p.error, c.error) << c.input;
    EXPECT_EQ(p.status, *c.error ? 1 : 0) << c.input;
  }
}

TEST(IdlErrors, BadFieldLineIsSkippedSilently) {
  Parsed p = Parse(
      "svc_struct S { int a; long long b; char *c; int d; };\n"
      "svc_class C { int x; unsigned  int y; public: int z; Flow<int*> w; remote: int f(); };\n");
  ASSERT_EQ(p.status, 0) << p.error;
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(Fields(RpcProgramState().structs.head()->item->fields), "a d");
  EXPECT_EQ(Fields(OnlyClass().fields), "x z");
  EXPECT_EQ(Procs(OnlyClass().procs), "f");
}

TEST(IdlErrors, UnfinishedLastFieldLineDoesNotSwallowTheNextDeclaration) {
  Parsed p = Parse(
      "svc_struct S { int a; int b };\n"
      "svc_class C {\n int x;\nremote:\n int f();\n};\n");
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.error, "calc.idl:1: syntax error at \"}\"\n");
}

TEST(IdlErrors, ProcedureErrorEndsTheParse) {
  Parsed p = Parse(
      "svc_class C {\nremote:\n int f(int a int b);\n int g();\n};\n"
      "svc_class D { remote: int h(); };\nint trailing;\n");
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.error, "calc.idl:3: syntax error at \"int\"\n");
  EXPECT_EQ(p.copy.find("trailing"), std::string::npos);
}

TEST(IdlErrors, DamagedDescriptionsFailCleanlyOrParse) {
  std::ifstream file(std::string(NORVA_TEST_DATA) + "/zelrpc/full.idl", std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string full = buffer.str();
  ASSERT_FALSE(full.empty());
  const textpattern::Pattern message(
      R"(calc\.idl:[0-9]+: (syntax error at ("[^"]*"|the end of the input)|procedure .+)\n)");
  // Every single-character cut, and a stray character put in at every place.
  for (size_t i = 0; i < full.size(); ++i) {
    for (const std::string& damaged :
         {full.substr(0, i) + full.substr(i + 1), full.substr(0, i) + "}" + full.substr(i),
          full.substr(0, i) + "{" + full.substr(i)}) {
      Parsed p = Parse(damaged);
      if (p.status == 0)
        EXPECT_EQ(p.error, "") << i;
      else
        EXPECT_TRUE(message.Matches(p.error)) << i << ": " << p.error;
    }
  }
}

}  // namespace

}  // namespace idl_test
}  // namespace
