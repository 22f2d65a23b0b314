// Item and section processing of the parameter-file parser: builders' results and checks'
// results become catalogue messages, and the section and file verdicts are kept here.
#include "session/parsyntax.h"

#include <charconv>
#include <deque>
#include <new>
#include <vector>

#include "session/parbuild.h"
#include "session/parcheck.h"
#include "session/ses.h"

namespace {

constexpr size_t kParamLength = 80;
constexpr int kKeywordCount = static_cast<int>(ParKeyword::CMax) + 1;
// "ER" number that reports each GENERAL keyword given twice.
constexpr int kRepeatMessage[kKeywordCount] = {200, 205, 210, 220, 225, 230, 235,
                                               240, 245, 250, 255, 260, 265};

struct ParseState {
  std::deque<std::string> texts;
  std::vector<std::string> lists[3];
  bool given[kKeywordCount] = {};
  bool sectionFailed = false;
  bool seenCompo = false, seenObjet = false, seenEquivCo = false;
  int passed = 0;
  bool accepted = false;
};
ParseState state;

std::vector<std::string>& List(ParList list) { return state.lists[static_cast<int>(list)]; }

std::string Line() { return std::to_string(ParScanLine()); }

void Log(std::string_view cls, int number, std::vector<std::string> params = {}) {
  for (std::string& p : params) {
    if (p.size() > kParamLength) p.resize(kParamLength);
  }
  SesLogError(cls, number, params);
}

void Fail(int number, std::vector<std::string> params = {}) {
  Log("ER", number, std::move(params));
  state.sectionFailed = true;
}

void SystemError() {
  Log("SY", 1);
  state.sectionFailed = true;
}

const std::string& T(int index) { return ParText(index); }

// Runs a builder; out of memory is its -1.
template <typename Build>
int Run(Build build) {
  try {
    return build();
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int ToInt(std::string_view text) { return static_cast<int>(ParToInt(text)); }

std::string FloatText(float value) {
  char buf[64];
  auto r =
      std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}

// The item's slot in a working list, or the absent marker when a code points past it.
std::string Slot(ParList list, int slot) {
  const auto& l = List(list);
  return slot >= 0 && static_cast<size_t>(slot) < l.size() ? l[slot] : std::string(kParAbsent);
}

void StoreGeneral(ParKeyword keyword, const std::vector<std::string>& v) {
  ParGeneral& g = ParTheModel().general;
  auto intOr = [](const std::string& text, int absent) {
    return ParIsAbsent(text) ? absent : ToInt(text);
  };
  switch (keyword) {
    case ParKeyword::OriSymb: g.oriSymb = v[0]; break;
    case ParKeyword::Fmult:
      g.xyFactor = ToInt(v[0]);
      g.zFactor = intOr(v[1], 0);
      break;
    case ParKeyword::Mout: {
      float mout = 0;
      std::string_view text = v[0];
      if (!text.empty() && text.front() == '+') text.remove_prefix(1);
      std::from_chars(text.data(), text.data() + text.size(), mout);
      g.mout = mout;
      break;
    }
    case ParKeyword::Jeu: g.jeu = v[0]; break;
    case ParKeyword::Nomencl: g.nomencl = v[0]; break;
    case ParKeyword::Auteur: g.auteur = v[0]; break;
    case ParKeyword::Destina: g.destina = v[0]; break;
    case ParKeyword::Info: g.info = v[0]; break;
    case ParKeyword::NbSeTopo: g.nbSeTopo = ToInt(v[0]); break;
    case ParKeyword::DimCoord: g.dimCoord = ToInt(v[0]); break;
    case ParKeyword::SysCoord:
      g.refType = v[0];
      g.refCode = v[1];
      g.unit = v[2];
      g.altUse = ToInt(v[3]);
      g.altType = intOr(v[4], 0);
      g.altCode = v[5];
      g.altUnit = v[6];
      break;
    case ParKeyword::CMin:
    case ParKeyword::CMax: {
      int* c = keyword == ParKeyword::CMin ? g.cMin : g.cMax;
      c[0] = ToInt(v[0]);
      c[1] = ToInt(v[1]);
      c[2] = intOr(v[2], kParUnset);
      break;
    }
  }
}

void ReportGeneralCheck(int result) {
  const ParGeneral& g = ParTheModel().general;
  switch (result) {
    case 0: return;
    case -1: Fail(206, {std::to_string(g.xyFactor), std::to_string(g.zFactor)}); return;
    case -2: Fail(211, {FloatText(g.mout)}); return;
    case -3: Fail(221, {g.jeu}); return;
    case -4: Log("ER", 226, {"CNIG"}); return;
    case -5: Fail(231); return;
    case -6: Fail(236); return;
    case -7: Fail(246, {std::to_string(g.nbSeTopo)}); return;
    case -8: Fail(247); return;
    case -9: Fail(251, {std::to_string(g.dimCoord)}); return;
    case -10: {
      std::string what, value;
      if (ParSysCoordRefused(what, value)) {
        Fail(370, {what, value});
      } else {
        Fail(256);
      }
      return;
    }
    case -12: Fail(261); return;
    case -13: Fail(262); return;
    default: SystemError(); return;
  }
}

void EndGeneral() {
  bool complete = true;
  if (!state.given[static_cast<int>(ParKeyword::Fmult)]) Fail(207), complete = false;
  if (!state.given[static_cast<int>(ParKeyword::DimCoord)]) Fail(252), complete = false;
  if (complete && !state.sectionFailed) ReportGeneralCheck(ParCheckGeneral());
}

void EndTavo() {
  ParModel& model = ParTheModel();
  if (!state.seenCompo) Fail(6);
  std::string name;
  for (ParCompo& compo : model.compos) {
    switch (ParCheckCompo(compo, name)) {
      case 0: break;
      case -1: Fail(1, {compo.code, name}); break;
      case -2: Fail(2, {compo.code, name}); break;
      default: Fail(7, {compo.code, name}); break;
    }
  }
  for (const ParRela& rela : model.relas) {
    switch (ParCheckRela(rela, name)) {
      case 0: break;
      case -1: Fail(20, {rela.name, name}); break;
      default: Fail(23, {rela.name}); break;
    }
  }
  if (const ParRela* rela = ParCheckHierarchy(name)) Fail(24, {rela->name, name});
}

void EndEdigeo() {
  ParModel& model = ParTheModel();
  if (!state.seenObjet) Fail(33);
  std::string name;
  const ParNameSet complexHeads = ParComplexHeads();
  for (const ParObjet& objet : model.objets) {
    switch (ParCheckObjet(objet, complexHeads, name)) {
      case 0: break;
      case -1: Fail(30, {objet.name, name}); break;
      case -2: Fail(31, {objet.name, name}); break;
      default: Fail(34, {objet.name}); break;
    }
  }
  for (ParQuali& quali : model.qualis) {
    if (ParCheckQuali(quali, name) != 0) Fail(50, {quali.name, name});
  }
  for (const ParRelse& relse : model.relses) {
    switch (ParCheckRelse(relse, name)) {
      case 0: break;
      case -1: Fail(65, {relse.name}); break;
      case -2: Fail(60, {relse.name, name}); break;
      case -3: Fail(61, {relse.name, name}); break;
      default: Fail(62, {relse.name, name}); break;
    }
  }
  for (const ParRelco& relco : model.relcos) {
    switch (ParCheckRelco(relco, name)) {
      case 0: break;
      case -1: Fail(74, {relco.name, name}); break;
      case -2: Fail(70, {relco.name, name}); break;
      case -3: Fail(71, {relco.name, name}); break;
      default: Fail(72, {relco.name, name}); break;
    }
  }
}

void EndEquiv() {
  ParModel& model = ParTheModel();
  if (!state.seenEquivCo) Fail(100);
  const ParNameSet hierarchyHeads = ParHierarchyHeads();
  for (const ParEquivCo& co : model.equivCos) {
    if (ParCheckEquivCoHierarchy(*co.compo, *co.objet, hierarchyHeads) != 0) {
      Fail(109, {co.compoCode, co.objetName, co.compoCode});
    }
  }
  for (const ParEquivRr& rr : model.equivRrs) {
    switch (ParCheckEquivRr(*rr.rela, rr.relse, rr.relco)) {
      case 0: break;
      case -1: Fail(121, {rr.relaName, rr.erelName}); break;
      default: Fail(128, {rr.relaName, rr.erelName}); break;
    }
  }
}

void ReportEquivCo(int r, const std::string& code, const std::string& objet,
                   const std::string& kind) {
  std::string line = Line();
  auto slot = [](int s) { return Slot(ParList::A, s); };
  switch (r) {
    case 1: Fail(90, {line, code, objet}); return;
    case 2: Fail(91, {line, code, objet, code}); return;
    case 3: Fail(92, {line, code, objet, objet}); return;
    case 4: Fail(93, {line, code, objet, code, objet}); return;
    case 5: Fail(98, {line, code, objet}); return;
    case 8: Fail(103, {line, code, objet, kind}); return;
    case 9: Fail(104, {line, code, objet, objet}); return;
    case 10: Fail(105, {line, code, objet, objet}); return;
    case 11: Fail(201, {line, code, objet, objet}); return;
    case 12: Fail(202, {line, code, objet, objet}); return;
    default: break;
  }
  int group = r / 1000;
  int s = static_cast<int>(ParRefusedSlot(r));
  // The data name and the EDIGeO attribute of the correspondence that holds the slot.
  int b = s - s % 12;
  switch (r >= 1000 && r < 9000 ? group : 0) {
    case 1: Fail(94, {line, code, objet, slot(s)}); return;
    case 2: Fail(95, {line, code, objet, slot(s)}); return;
    case 3: Fail(96, {line, code, objet, slot(b + 9), slot(b + 10)}); return;
    case 4: Fail(97, {line, code, objet, slot(b + 9), slot(b + 10)}); return;
    case 5: Fail(99, {line, code, objet, slot(b + 9), slot(b + 10)}); return;
    case 6: Fail(106, {line, code, objet, slot(s)}); return;
    case 7: Fail(107, {line, code, objet, slot(s)}); return;
    case 8: Fail(108, {line, code, objet, slot(s)}); return;
    default: SystemError(); return;
  }
}

void ReportEquivRr(int r, const std::string& rela, const std::string& erel,
                   const std::string& code) {
  std::string line = Line();
  auto slot = [](int s) { return Slot(ParList::A, s); };
  switch (r) {
    case 1: Fail(110, {line, rela, erel}); return;
    case 2: Fail(111, {line, rela, erel}); return;
    case 3: Fail(112, {line, rela, erel, erel}); return;
    case 4: Fail(113, {line, rela, erel, rela, erel}); return;
    case 5: Fail(114, {line, rela, erel}); return;
    case 6: Fail(115, {line, rela, erel, code}); return;
    case 7: Fail(120, {line, rela, erel}); return;
    case 8: Fail(122, {line, rela, erel}); return;
    case 9: Fail(123, {line, rela, erel, erel}); return;
    case 10: Fail(127, {line, rela, erel, code}); return;
    default: break;
  }
  int s = static_cast<int>(ParRefusedSlot(r));
  int p = s - s % 2;
  switch (r >= 1000 && r < 8000 ? r / 1000 : 0) {
    case 1: Fail(116, {line, rela, erel, slot(s)}); return;
    case 2: Fail(117, {line, rela, erel, slot(s), erel}); return;
    case 3: Fail(118, {line, rela, erel, slot(p), slot(p + 1)}); return;
    case 4: Fail(119, {line, rela, erel, slot(p), slot(p + 1)}); return;
    case 5: Fail(124, {line, rela, erel, slot(s)}); return;
    case 6: Fail(125, {line, rela, erel, slot(s)}); return;
    case 7: Fail(126, {line, rela, erel, slot(s)}); return;
    default: SystemError(); return;
  }
}

}  // namespace

bool ParDirectionIsEa() { return SesArgs().direction == "EA"; }

int ParKeepText(std::string_view text) {
  state.texts.emplace_back(text);
  return static_cast<int>(state.texts.size()) - 1;
}

const std::string& ParText(int index) { return state.texts[index]; }

int ParAbsentText() { return ParKeepText(kParAbsent); }

void ParPush(ParList list, int text) { List(list).push_back(ParText(text)); }

void ParClearLists() {
  for (auto& l : state.lists) l.clear();
}

void ParSyntaxError(const char* text) {
  Log("SX", 2, {Line(), ParScanToken(), text});
  state.sectionFailed = true;
}

void ParCheckNameLength(int name) {
  if (ParText(name).size() > 8) {
    Log("SX", 1, {Line(), ParText(name)});
    state.sectionFailed = true;
  }
}

void ParItemGeneral(ParKeyword keyword, std::initializer_list<int> values) {
  int k = static_cast<int>(keyword);
  if (state.given[k]) {
    Fail(kRepeatMessage[k], {Line()});
  } else {
    state.given[k] = true;
    std::vector<std::string> v;
    for (int index : values) v.push_back(ParText(index));
    StoreGeneral(keyword, v);
  }
  ParClearLists();
}

void ParItemTcar(int number, int size1, int size2, int size3, int name) {
  const std::string& n = T(number);
  // A name that does not fit the text size's field is refused rather than cut.
  if (T(name).size() > 11) {
    Log("SX", 2, {Line(), T(name), "nom de plus de 11 caract\xE8res"});
    state.sectionFailed = true;
    ParClearLists();
    return;
  }
  int r = Run([&] {
    return ParAddTcar(n, T(size1), T(size2), T(size3), T(name), ParTheModel().general.tcars);
  });
  switch (r) {
    case 0: break;
    case 1: Fail(215, {Line(), n}); break;
    case 2: Fail(216, {Line(), n}); break;
    case 3: Fail(217, {Line(), n, T(size1), T(size2), T(size3)}); break;
    default: SystemError(); break;
  }
  ParClearLists();
}

void ParItemCompo(int code, int kind, int designated) {
  const std::string& c = T(code);
  int r = Run([&] {
    return ParAddCompo(c, T(kind), T(designated), List(ParList::A), List(ParList::B),
                       ParTheModel().compos);
  });
  state.seenCompo = true;
  auto b = [](int s) { return Slot(ParList::B, s); };
  int s = static_cast<int>(ParRefusedSlot(r));
  if (r == 1) {
    Fail(3, {Line(), c});
  } else if (r != 0) {
    switch (r / 1000) {
      case 1: Fail(4, {Line(), c, Slot(ParList::A, s)}); break;
      case 2: Fail(5, {Line(), c, b(s)}); break;
      case 3: Fail(8, {Line(), c, b(s), b(s + 3)}); break;
      case 4: Fail(9, {Line(), c, b(s), b(s + 4)}); break;
      default: SystemError(); break;
    }
  }
  ParClearLists();
}

void ParItemDonnee() {
  const auto& d = List(ParList::B);
  int r = Run([&] { return ParAddDonnee(d[0], d[1], d[2], d[3], d[4], ParTheModel().donnees); });
  switch (r) {
    case 0: break;
    case 1: Fail(10, {Line(), d[0]}); break;
    case 2: Fail(11, {Line(), d[0], d[3]}); break;
    case 3: Fail(12, {Line(), d[0], d[4]}); break;
    default: SystemError(); break;
  }
  ParClearLists();
}

void ParItemRela(int name, int kind) {
  int r = Run([&] { return ParAddRela(T(name), T(kind), List(ParList::A), ParTheModel().relas); });
  if (r == 1) {
    Fail(21, {Line(), T(name)});
  } else if (r > 1000) {
    Fail(22, {Line(), T(name), std::to_string(r - 1000)});
  } else if (r != 0) {
    SystemError();
  }
  ParClearLists();
}

void ParItemObjet(int name, int code, int text, int kind) {
  int r = Run([&] {
    return ParAddObjet(T(name), T(code), T(text), T(kind), List(ParList::A), List(ParList::B),
                       ParTheModel().objets);
  });
  state.seenObjet = true;
  if (r == 1) {
    Fail(32, {Line(), T(name)});
  } else if (r != 0) {
    SystemError();
  }
  ParClearLists();
}

void ParItemAttri(int name, int ident, int text, int category, int format, int width, int decimals,
                  int expWidth, int unit, int tcar) {
  int r = Run([&] {
    return ParAddAttri(T(name), T(ident), T(text), T(category), T(format), T(width), T(decimals),
                       T(expWidth), T(unit), T(tcar), List(ParList::A), ParTheModel().attris);
  });
  const std::string& n = T(name);
  switch (r) {
    case 0: break;
    case 1: Fail(40, {Line(), n}); break;
    case 2: Fail(41, {Line(), n, T(width)}); break;
    case 3: Fail(42, {Line(), n, T(unit)}); break;
    case 4: Fail(43, {Line(), n, T(tcar)}); break;
    case 5: Fail(44, {Line(), n, T(format)}); break;
    case 6: Fail(45, {Line(), n, T(width), T(decimals), T(expWidth)}); break;
    case 7: Fail(46, {Line(), n}); break;
    case 8: Fail(47, {Line(), n}); break;
    case 9: Fail(372, {Line(), n, *ParUnwritableLabel(List(ParList::A))}); break;
    default: SystemError(); break;
  }
  ParClearLists();
}

void ParItemQuali(int name, int text1, int text2, int text3, int text4) {
  int r = Run([&] {
    return ParAddQuali(T(name), T(text1), T(text2), T(text3), T(text4), List(ParList::A),
                       ParTheModel().qualis);
  });
  if (r == 1) {
    Fail(51, {Line(), T(name)});
  } else if (r != 0) {
    SystemError();
  }
  ParClearLists();
}

void ParItemRelse(int name, int ident, int text, int category, int minimum, int maximum) {
  int r = Run([&] {
    return ParAddRelse(T(name), T(ident), T(text), T(category), T(minimum), T(maximum),
                       List(ParList::C), List(ParList::A), List(ParList::B), ParTheModel().relses);
  });
  switch (r) {
    case 0: break;
    case 1: Fail(63, {Line(), T(name)}); break;
    case 2: Fail(64, {Line(), T(name), T(minimum), T(maximum)}); break;
    case 3: Fail(66, {Line(), T(name)}); break;
    default: SystemError(); break;
  }
  ParClearLists();
}

void ParItemRelco(int name, int kind, int minimum, int maximum) {
  int r = Run([&] {
    return ParAddRelco(T(name), T(kind), T(minimum), T(maximum), List(ParList::C), List(ParList::A),
                       List(ParList::B), ParTheModel().relcos);
  });
  switch (r) {
    case 0: break;
    case 1: Fail(73, {Line(), T(name)}); break;
    case 2: Fail(75, {Line(), T(name), T(minimum), T(maximum)}); break;
    case 3: Fail(76, {Line(), T(name)}); break;
    default: SystemError(); break;
  }
  ParClearLists();
}

void ParItemEquivCo(int code, int objet, int kind) {
  int r = Run([&] {
    return ParAddEquivCo(T(code), T(objet), T(kind), List(ParList::A), ParTheModel().equivCos);
  });
  state.seenEquivCo = true;
  if (r != 0) ReportEquivCo(r, T(code), T(objet), T(kind));
  ParClearLists();
}

void ParItemEquivRr(int rela, int code, int direction, int erel) {
  int r = Run([&] {
    return ParAddEquivRr(T(rela), T(erel), T(code), T(direction), List(ParList::A),
                         ParTheModel().equivRrs);
  });
  if (r != 0) ReportEquivRr(r, T(rela), T(erel), T(code));
  ParClearLists();
}

void ParItemRecovered() { ParClearLists(); }

void ParSectionEnd(ParSection section) {
  int failMessage = 4;
  switch (section) {
    case ParSection::General:
      EndGeneral();
      failMessage = 4;
      break;
    case ParSection::Tavo:
      EndTavo();
      failMessage = 6;
      break;
    case ParSection::Edigeo:
      EndEdigeo();
      failMessage = 8;
      break;
    case ParSection::Equiv:
      EndEquiv();
      failMessage = 10;
      break;
  }
  if (state.sectionFailed) {
    Log("FP", failMessage);
    state.sectionFailed = false;
  } else {
    ++state.passed;
  }
  ParClearLists();
}

void ParFileEnd() {
  state.accepted = state.passed == 4 && !state.sectionFailed;
  if (state.accepted) {
    SesLogResult("FP", 1);
  } else {
    SesLogResult("FP", 2);
    Log("FP", 2);
  }
}

void ParResetParse() { state = ParseState(); }

bool ParAccepted() { return state.accepted; }
