// Cross checks of the TAVO, EDIGEO and EQUIV sections over the stored items.
#include "session/parcheck.h"

#include <algorithm>
#include <unordered_map>

#include "session/parbuild.h"

namespace {

bool KindAllowed(std::string_view compoKind, std::string_view dataKind) {
  if (compoKind == "EDL" || compoKind == "EDS") {
    return dataKind == "GRP" || dataKind == "GRL" || dataKind == "NGR";
  }
  if (compoKind == "SYM") return dataKind == "GRP" || dataKind == "GRC" || dataKind == "NGR";
  if (compoKind == "ENL") return dataKind == "NGR";
  return false;
}

// Members, attributes and qualities shared by RELSE and RELCO: -2, -3, -4 or 0.
int CheckRelationNames(const std::vector<ParMember>& members,
                       const std::vector<std::string>& attributes,
                       const std::vector<std::string>& qualities, std::string& name) {
  ParModel& model = ParTheModel();
  for (const ParMember& m : members) {
    if (!ParFindObjet(m.name, model.objets)) return name = m.name, -2;
  }
  for (const std::string& a : attributes) {
    if (!ParFindAttri(a, model.attris)) return name = a, -3;
  }
  for (const std::string& q : qualities) {
    if (!ParFindQuali(q, model.qualis)) return name = q, -4;
  }
  return 0;
}

bool Mapped(std::string_view code, std::string_view objet) {
  return ParFindEquivCo(code, objet, ParTheModel().equivCos) != nullptr;
}

}  // namespace

int ParResolveCompoData(ParCompo& compo, std::string& name) {
  for (ParDonnee& entry : compo.data) {
    if (!ParIsAbsent(entry.kind)) continue;
    ParDonnee* def = ParFindDonnee(entry.name, ParTheModel().donnees);
    if (!def) return name = entry.name, -1;
    entry.name = def->name;
    entry.kind = def->kind;
    entry.first = def->first;
    entry.second = def->second;
    entry.tcar = def->tcar;
  }
  return 0;
}

int ParCheckCompo(ParCompo& compo, std::string& name) {
  if (ParResolveCompoData(compo, name) != 0) return -1;
  int result = 0;
  if (!ParIsAbsent(compo.designated) && !ParFindDonnee(compo.designated, compo.data)) {
    name = compo.designated;
    result = -2;
  }
  for (const ParDonnee& d : compo.data) {
    if (!KindAllowed(compo.kind, d.kind)) return name = d.name, -3;
  }
  return result;
}

int ParCheckRela(const ParRela& rela, std::string& name) {
  ParModel& model = ParTheModel();
  if (!rela.groups.empty()) {
    for (const std::string& member : rela.groups.front()) {
      if (!ParFindCompo(member, model.compos)) return name = member, -1;
    }
  }
  if (rela.kind == "SDB" || rela.kind == "SOR") {
    for (const auto& group : rela.groups) {
      if (group.size() < 2) continue;
      ParCompo* a = ParFindCompo(group[0], model.compos);
      ParCompo* b = ParFindCompo(group[1], model.compos);
      if (!a || !b) continue;
      auto symOrEdl = [](const ParCompo* c) { return c->kind == "SYM" || c->kind == "EDL"; };
      if (!symOrEdl(a) || !symOrEdl(b) || a->kind == b->kind) return -2;
    }
  }
  return 0;
}

const ParRela* ParCheckHierarchy(std::string& name) {
  // The first child that stands again further on, and the relation of its second place.
  struct Places {
    size_t first;
    const ParRela* second = nullptr;
  };
  std::unordered_map<std::string_view, Places> seen;
  const std::string* earliest = nullptr;
  size_t earliestPlace = 0;
  size_t place = 0;
  for (const ParRela& rela : ParTheModel().relas) {
    if (rela.kind != "HIE") continue;
    for (const auto& group : rela.groups) {
      for (size_t i = 1; i < group.size(); ++i, ++place) {
        auto [at, fresh] = seen.try_emplace(group[i], Places{place});
        if (fresh || at->second.second != nullptr) continue;
        at->second.second = &rela;
        if (earliest == nullptr || at->second.first < earliestPlace) {
          earliest = &group[i];
          earliestPlace = at->second.first;
        }
      }
    }
  }
  if (earliest == nullptr) return nullptr;
  name = *earliest;
  return seen.at(*earliest).second;
}

ParNameSet ParComplexHeads() {
  ParNameSet heads;
  for (const ParRelco& relco : ParTheModel().relcos) {
    if (relco.kind == "ICO" && !relco.members.empty()) heads.insert(relco.members.front().name);
  }
  return heads;
}

ParNameSet ParHierarchyHeads() {
  ParNameSet heads;
  for (const ParRela& rela : ParTheModel().relas) {
    if (rela.kind == "HIE" && !rela.groups.empty()) heads.insert(rela.groups.front().front());
  }
  return heads;
}

int ParCheckObjet(const ParObjet& objet, const ParNameSet& complexHeads, std::string& name) {
  ParModel& model = ParTheModel();
  for (const std::string& a : objet.attributes) {
    if (!ParFindAttri(a, model.attris)) return name = a, -1;
  }
  for (const std::string& q : objet.qualities) {
    if (!ParFindQuali(q, model.qualis)) return name = q, -2;
  }
  if (objet.kind == "CPX" && !complexHeads.contains(objet.name)) return -3;
  return 0;
}

int ParCheckQuali(ParQuali& quali, std::string& name) {
  int r = ParClassifyQualiNames(quali.names, quali.kinds, ParTheModel());
  if (r == 0) return 0;
  name = quali.names[r - 1000];
  return -1;
}

int ParCheckRelse(const ParRelse& relse, std::string& name) {
  if (ParFindRelco(relse.name, ParTheModel().relcos)) return name = relse.name, -1;
  return CheckRelationNames(relse.members, relse.attributes, relse.qualities, name);
}

int ParCheckRelco(const ParRelco& relco, std::string& name) {
  if (int r = CheckRelationNames(relco.members, relco.attributes, relco.qualities, name); r != 0) {
    return r;
  }
  if (relco.members.size() <= 1) return 0;
  ParModel& model = ParTheModel();
  const ParObjet* head = ParFindObjet(relco.members.front().name, model.objets);
  if (relco.kind != "ICO" || head->kind != "CPX") return name = relco.members.front().name, -1;
  for (size_t i = 1; i < relco.members.size(); ++i) {
    const std::string& kind = ParFindObjet(relco.members[i].name, model.objets)->kind;
    if (kind != "CPX" && kind != "PCT" && kind != "LIN" && kind != "ARE") {
      return name = relco.members[i].name, -1;
    }
  }
  return 0;
}

int ParCheckEquivCoHierarchy(const ParCompo& compo, const ParObjet& objet,
                             const ParNameSet& hierarchyHeads) {
  if (ParDirectionIsEa() || objet.kind != "CPX") return 0;
  return hierarchyHeads.contains(compo.code) ? 0 : -1;
}

int ParCheckEquivRr(const ParRela& rela, const ParRelse* relse, const ParRelco* relco) {
  const std::vector<ParMember>& m = relse ? relse->members : relco->members;
  const size_t n = m.size();
  size_t count = 1;
  if (n > 1) {
    for (const auto& group : rela.groups) {
      if (!Mapped(group[0], m[0].name)) continue;
      for (size_t k = 1; k < n; ++k) {
        for (size_t g = 1; g < group.size(); ++g) {
          if (Mapped(group[g], m[k].name)) ++count;
        }
      }
    }
  }
  if (count != n) {
    if (n != 2 || rela.groups.empty()) return -1;
    const auto& last = rela.groups.back();
    if (!Mapped(last[0], m[1].name) || !Mapped(last[1], m[0].name)) return -1;
  }
  if (ParDirectionIsEa() && rela.kind == "SOR") {
    if (!relse) return -1;
    if (ParToInt(relse->minimum) != 1 || ParToInt(relse->maximum) != 2) return -2;
  }
  return 0;
}
