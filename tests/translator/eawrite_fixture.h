// The FED output stage's test fixture: an EA session with the ".ASC" and ".RLT" it wrote, and
// the components, objects and relations that the output tests build on.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ea_fixture.h"
#include "translator/eawrite.h"

namespace eafixture {

// The ".ASC" records, the modification date and time of each masked.
inline std::string Asc() {
  std::ifstream in("base.ASC", std::ios::binary);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    std::size_t at = line.find(";31-12-2000,00:00:00,");
    if (at != std::string::npos) line.replace(at + 21, 19, "MODIFIED");
    out += line + "\n";
  }
  return out;
}

inline std::string Rlt() {
  std::ifstream in("base.RLT", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EaWrite : public EaSession {
 protected:
  // A symbol component and nodes N1.. at the given C values in ".PNO".
  ParEquivCo& Symbols(const std::vector<std::string>& points) {
    ParCompo& borne = Compo("BORNE", "SYM");
    ParEquivCo& item = Equiv(borne, "BORNE_O", "OBJ");
    Scd("OBJ", "BORNE_O");
    std::vector<eafixture::Block> blocks;
    for (std::size_t i = 0; i < points.size(); ++i)
      blocks.push_back(Pno(std::string("N") + std::to_string(i + 1), points[i]));
    eafixture::WriteTemp("LOT001V1.PNO", blocks);
    return item;
  }
  int Symbol(const std::string& id, int node,
             const std::vector<std::pair<std::string, std::string>>& values = {}) {
    int object = Object(id, "BORNE_O", values);
    Relate(object, EaLinkPrimitive, Primitive("N" + std::to_string(node), "PNO"));
    return object;
  }
  // A line of kind "OBJ" over three arcs A1 to A3.
  int ThreeArcLine(const std::string& id) {
    ParCompo& route = Compo("ROUTE", "EDL");
    Equiv(route, "TRONCON", "OBJ");
    Scd("OBJ", "TRONCON");
    int line = Object(id, "TRONCON");
    eafixture::WriteTemp("LOT001V1.PAR", {Par("A1", {"+10.;+20.;", "+11.;+20.;"}),
                                          Par("A2", {"+11.;+20.;", "+12.5;+21.;", "+13.;+20.;"}),
                                          Par("A3", {"+13.;+20.;", "+14.;+20.;"})});
    Relate(line, EaLinkArcForward, Primitive("A1", "PAR"));
    Relate(line, EaLinkArcBackward, Primitive("A2", "PAR"));
    Relate(line, EaLinkArcForward, Primitive("A3", "PAR"));
    return line;
  }
  // A relation of the product kind between model objects, by its semantic relation.
  ParEquivRr& Relation(const std::string& kind, const std::string& direction = "_*_") {
    ParRela& rela = ParTheModel().relas.emplace_back();
    rela.name = "RACCORD";
    rela.kind = kind;
    ParRelse& relse = ParTheModel().relses.emplace_back();
    relse.name = "CONNEXION";
    ParEquivRr& item = ParTheModel().equivRrs.emplace_back();
    item.relaName = "RACCORD";
    item.erelName = "CONNEXION";
    item.rela = &rela;
    item.relse = &relse;
    item.direction = direction;
    Scd("ASS", "CONNEXION");
    return item;
  }
};

}  // namespace eafixture
