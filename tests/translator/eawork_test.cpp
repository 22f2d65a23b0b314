// Find-or-create in the work base of an "EA" session: classes, names, placeholders for forward
// references and their take-over, and the failures as the logs and console show them.
#include <gtest/gtest.h>

#include <string>

#include "ea_session_run.h"
#include "objbase/db.h"
#include "translator/eastate.h"
#include "translator/eawork.h"

namespace {
namespace eawork_test {

namespace {

using splittest::Message;
using splittest::RunInSession;

// "name class" of an object, or "none".
std::string Show(int object) {
  char name[81] = {};
  int workClass = 0;
  if (object == 0 || DbGetName(object, name) != 0 || DbGetClass(object, &workClass) != 0)
    return "none";
  return std::string(name) + " " + std::to_string(workClass);
}

std::string ByName(const char* name) {
  int object = 0;
  DbFindByName(name, &object);
  return Show(object);
}

TEST(EaWork, FindOrCreateNamesAndClassesOnceThenFindsWhateverTheClass) {
  auto run = RunInSession([](std::ostream& seen) {
    int first = 0, second = 0;
    seen << EaFindOrCreate("L;V;OBJ;A", EaClassSchema, &first) << ' ' << Show(first) << '\n';
    seen << EaFindOrCreate("L;V;OBJ;A", EaClassFace, &second) << ' ' << (first == second) << ' '
         << Show(second) << '\n';
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.seen, (std::vector<std::string>{"0 L;V;OBJ;A 8", "0 1 L;V;OBJ;A 8"}));
  EXPECT_TRUE(run.errors.empty());
  EXPECT_TRUE(run.console.empty());
}

TEST(EaWork, PlaceholderStandsForAnObjectUntilItsDefinitionTakesItOver) {
  auto run = RunInSession([](std::ostream& seen) {
    int early = 0, again = 0, defined = 0, later = 0;
    seen << EaFindOrPlaceholder("L;V;FEA;7", EaClassPlaceholder, &early) << ' ' << Show(early)
         << '\n';
    EaFindOrPlaceholder("L;V;FEA;7", EaClassPlaceholder, &again);
    seen << (again == early) << '\n';
    int words[10] = {42};
    DbPutAttrs(early, words);
    seen << EaDefineObject("L;V;FEA;7", EaClassObject, &defined) << ' ' << (defined == early) << ' '
         << Show(defined) << ' ' << ByName("_TMP;L;V;FEA;7") << '\n';
    int kept[10] = {};
    DbGetAttrs(defined, kept);
    seen << kept[0] << '\n';
    EaFindOrPlaceholder("L;V;FEA;7", EaClassPlaceholder, &later);
    seen << (later == defined) << '\n';
    int count = 0;
    DbClassNthObject(EaClassPlaceholder, 1, &count);
    seen << "placeholders left " << count << '\n';
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.seen, (std::vector<std::string>{"0 _TMP;L;V;FEA;7 3", "1", "0 1 L;V;FEA;7 4 none",
                                                "42", "1", "placeholders left 0"}));
  EXPECT_TRUE(run.errors.empty());
}

TEST(EaWork, DefinitionWithoutPlaceholderCreatesAndExistingObjectIsKept) {
  auto run = RunInSession([](std::ostream& seen) {
    int complex = 0, again = 0, found = 0;
    seen << EaDefineObject("L;V;FEA;9", EaClassComplex, &complex) << ' ' << Show(complex) << '\n';
    EaDefineObject("L;V;FEA;9", EaClassObject, &again);
    seen << (again == complex) << ' ' << Show(again) << '\n';
    EaFindOrPlaceholder("L;V;FEA;9", EaClassPlaceholder, &found);
    seen << (found == complex) << ' ' << ByName("_TMP;L;V;FEA;9") << '\n';
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.seen, (std::vector<std::string>{"0 L;V;FEA;9 5", "1 L;V;FEA;9 5", "1 none"}));
}

// The engine refuses class 0, which stands for any class that cannot be set.
TEST(EaWork, ClassThatCannotBeSetIsTriedOnThreeObjectsThenReported) {
  struct Case {
    int (*function)(const char*, EaWorkClass, int*);
    const char* line;
    const char* reported;
  };
  const Case cases[] = {
      {EaFindOrCreate, "ERREUR SUR CCATYP !!!", "L;V;PAR;1"},
      {EaFindOrPlaceholder, "ERREUR SUR CCATYP !!!", "_TMP;L;V;PAR;1"},
      {EaDefineObject, "DISFONCTION SUR CCATYP !!!", "L;V;PAR;1"},
  };
  for (const Case& c : cases) {
    auto run = RunInSession([&](std::ostream& seen) {
      int object = -1;
      const auto noClass = static_cast<EaWorkClass>(0);
      seen << c.function("L;V;PAR;1", noClass, &object) << ' ' << ByName(c.reported) << '\n';
    });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.seen, (std::vector<std::string>{"-9999 none"})) << c.reported;
    EXPECT_EQ(run.console, (std::vector<std::string>{c.line, c.line})) << c.reported;
    EXPECT_EQ(run.errors, (std::vector<std::string>{Message("ER", 802, {c.reported})}));
  }
}

TEST(EaWork, NameBeyondEightyCharactersCannotBeLookedUp) {
  // 76 characters fit; with "_TMP;" in front the placeholder's name does not.
  const std::string name = "L;V;FEA;" + std::string(68, 'x');
  auto run = RunInSession([&](std::ostream& seen) {
    int object = 0;
    seen << EaFindOrCreate(name.c_str(), EaClassPrimitive, &object) << '\n';
    seen << EaFindOrPlaceholder((name + "y").c_str(), EaClassPlaceholder, &object) << '\n';
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.seen, (std::vector<std::string>{"0", "-9999"}));
  EXPECT_EQ(run.errors, (std::vector<std::string>{Message("ER", 800, {"_TMP;" + name + "y"})}));
}

}  // namespace

}  // namespace eawork_test
}  // namespace
