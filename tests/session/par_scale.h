// Parameter files of any size that both directions accept. File: `units` groups of fifteen
// items that refer to one another across every section (data, components, relations of three
// kinds, attributes, simple and complex objects, qualities, RELSE and RELCO, correspondences of
// components and relations). CompoFile: one component of `count` data and one correspondence
// item of as many attribute correspondences, the largest single items a file can hold. Items
// and lists are written in a scrambled order, so that no builder sees its keys sorted.
#pragma once

#include <cstdio>
#include <string>

namespace parscale {

constexpr int kItemsPerUnit = 15;

inline constexpr const char* kGeneralAndTavo =
    "GENERAL : DEBUT ;\nFMULT : 100, ;\nDIMCOORD : 2 ;\nTCAR : 1, 10, 12, 14, \"Normal\" ;\n"
    "AUTEUR : \"Norva\" ;\nDESTINA : \"Essais\" ;\nNB_SE_TOPO : 1 ;\n"
    "SYSCOORD : MAP, \"LAMB1\", \"m\", 2, , , ;\nC_MIN : 0, 0, ;\n"
    "C_MAX : 1000, 1000, ;\nGENERAL : FIN ;\nTAVO : DEBUT ;\n";

// "P" followed by seven digits: eight characters, the longest name an item may have.
inline std::string Name(char prefix, long unit) {
  char text[24];
  std::snprintf(text, sizeof text, "%c%07ld", prefix, unit);
  return text;
}

inline std::string File(long units) {
  // 7919 is prime and larger than any count used, so i -> i * 7919 % units is a permutation
  // whenever units is not a multiple of it.
  auto at = [units](long i) { return i * 7919 % units; };
  auto next = [units](long u) { return (u + 1) % units; };
  std::string text = kGeneralAndTavo;
  for (long i = 0; i < units; ++i) text += "DONNEE : " + Name('D', at(i)) + ", NGR, , ;\n";
  for (long i = 0; i < units; ++i) {
    const long u = at(i);
    text += "COMPO : " + Name('C', u) + ", ENL, , { " + Name('D', u) + " } ;\n";
    text += "COMPO : " + Name('G', u) + ", ENL, , ;\n";
  }
  for (long i = 0; i < units; ++i) {
    const long u = at(i);
    text += "RELA : " + Name('R', u) + ", RHM, { " + Name('C', u) + ", " + Name('C', next(u)) +
            " } ;\n";
    text += "RELA : " + Name('H', u) + ", HIE, { " + Name('G', u) + ", " + Name('C', u) + " } ;\n";
  }
  text += "TAVO : FIN ;\nEDIGEO : DEBUT ;\n";
  for (long i = 0; i < units; ++i) {
    const long u = at(i);
    text += "ATTRI : " + Name('A', u) + ", " + Name('I', u) + ", \"Nom\", G, A, 20, , , , , ;\n";
  }
  for (long i = 0; i < units; ++i) {
    const long u = at(i);
    text += "OBJET : " + Name('O', u) + ", A_1_2_3, \"Objet\", PCT, { " + Name('A', u) + " }, ;\n";
    text += "OBJET : " + Name('X', u) + ", D_1_0_1, , CPX, , ;\n";
    text += "QUALI : " + Name('Q', u) + ", \"Q\", \"S\", \"D\", \"M\", { " + Name('O', u) + ", " +
            Name('A', u) + " } ;\n";
    text += "RELSE : " + Name('S', u) + ", " + Name('J', u) + ", \"Voisin\", G, 1, 2, { " +
            Name('O', u) + ", 1, " + Name('O', next(u)) + ", 2 }, { " + Name('A', u) + " }, ;\n";
    text += "RELCO : " + Name('K', u) + ", ICO, 1, 2, { " + Name('X', u) + ", 1, " + Name('O', u) +
            ", 2 }, , ;\n";
  }
  text += "EDIGEO : FIN ;\nEQUIV : DEBUT ;\n";
  for (long i = 0; i < units; ++i) {
    const long u = at(i);
    text += "EQUIV_CO : " + Name('C', u) + ", " + Name('O', u) + ", , ;\n";
    text += "EQUIV_CO : " + Name('G', u) + ", " + Name('X', u) + ", , ;\n";
    text += "EQUIV_RR : " + Name('R', u) + ", , , " + Name('S', u) + ", ;\n";
    text += "EQUIV_RR : " + Name('H', u) + ", , , " + Name('K', u) + ", ;\n";
  }
  text += "EQUIV : FIN ;\n";
  return text;
}

inline std::string CompoFile(long count) {
  auto at = [count](long i) { return i * 7919 % count; };
  std::string text = kGeneralAndTavo;
  for (long i = 0; i < count; ++i) text += "DONNEE : " + Name('D', at(i)) + ", GRP, 5, 1 ;\n";
  text += "COMPO : ROUTE, EDL, , {";
  for (long i = 0; i < count; ++i) text += (i ? ", " : " ") + Name('D', at(i));
  text += " } ;\nTAVO : FIN ;\nEDIGEO : DEBUT ;\n";
  for (long i = 0; i < count; ++i) {
    text += "ATTRI : " + Name('A', at(i)) + ", " + Name('I', at(i)) +
            ", \"Nom\", G, A, 20, , , , , ;\n";
  }
  text += "OBJET : TRONCON, A_1_2_3, \"Troncon\", LIN, {";
  for (long i = 0; i < count; ++i) text += (i ? ", " : " ") + Name('A', at(i));
  text += " }, ;\nEDIGEO : FIN ;\nEQUIV : DEBUT ;\nEQUIV_CO : ROUTE, TRONCON, ,";
  for (long i = 0; i < count; ++i) {
    text += " { " + Name('D', at(i)) + ", TAG, , , , " + Name('A', at(i)) + ", TGP, , , , }";
  }
  text += " ;\nEQUIV : FIN ;\n";
  return text;
}

}  // namespace parscale
