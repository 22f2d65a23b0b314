// Check of the GENERAL values against each other, the character sets and the reference systems.
#include "edigeo/edigeo.h"
#include "session/parbuild.h"
#include "session/parcheck.h"

namespace {

// 1, 10, 100, 1000 or 10000.
bool PowerOfTen(int value) {
  for (int p = 1; p <= 10000; p *= 10) {
    if (value == p) return true;
  }
  return false;
}

bool ValidUnit(const std::string& unit) { return EdiCheckUnit(unit.c_str()) == 1; }

bool IsCrs(const std::string& code, unsigned kinds) { return EdiIsCrsCode(code, kinds) == 1; }

bool SysCoordValid(const ParGeneral& g) {
  bool noAltimetric = g.altType == 0 || g.altCode.empty() || g.altUnit.empty();
  bool planeRef = (g.refType == "GEO" && IsCrs(g.refCode, EdiCrsGeographic)) ||
                  (g.refType == "MAP" && IsCrs(g.refCode, EdiCrsProjected));
  if (g.dimCoord == 2) {
    return planeRef && ValidUnit(g.unit) && g.altUse == 2 && noAltimetric;
  }
  if (g.dimCoord != 3) return false;
  if (g.altUse == 1) {
    return planeRef && ValidUnit(g.unit) && (g.altType == 1 || g.altType == 2) &&
           IsCrs(g.altCode, EdiCrsAltimetric) && ValidUnit(g.altUnit);
  }
  if (g.altUse == 2) {
    // Every geographic system carries a height; only some projections do.
    bool ref3d = (g.refType == "GEO" && IsCrs(g.refCode, EdiCrsGeographic)) ||
                 (g.refType == "MAP" && IsCrs(g.refCode, EdiCrsProjected3d)) ||
                 (g.refType == "CAR" && IsCrs(g.refCode, EdiCrsGeodetic));
    return ref3d && ValidUnit(g.unit) && noAltimetric;
  }
  return false;
}

}  // namespace

bool ParSysCoordRefused(std::string& what, std::string& value) {
  const ParGeneral& g = ParTheModel().general;
  // A dimension other than 2 or 3 is what was wrong, not the system.
  if (g.refType.empty() || (g.dimCoord != 2 && g.dimCoord != 3) || SysCoordValid(g)) return false;
  const bool plane =
      (g.refType == "GEO" && IsCrs(g.refCode, EdiCrsGeographic)) ||
      (g.refType == "MAP" && IsCrs(g.refCode, EdiCrsProjected)) ||
      (g.dimCoord == 3 && g.altUse == 2 && g.refType == "CAR" && IsCrs(g.refCode, EdiCrsGeodetic));
  if (!plane) {
    what = "syst\350me de r\351f\351rence";
    value = g.refType + ", " + g.refCode;
  } else if (!ValidUnit(g.unit)) {
    what = "unit\351";
    value = g.unit;
  } else if (g.dimCoord == 3 && g.altUse == 1 && !IsCrs(g.altCode, EdiCrsAltimetric)) {
    what = "syst\350me altim\351trique";
    value = g.altCode;
  } else if (g.dimCoord == 3 && g.altUse == 1 && !ValidUnit(g.altUnit)) {
    what = "unit\351 altim\351trique";
    value = g.altUnit;
  } else {
    what = "altim\351trie";
    value = std::to_string(g.altUse) + ", " +
            (g.altType == kParUnset ? "" : std::to_string(g.altType)) + ", " + g.altCode + ", " +
            g.altUnit;
  }
  return true;
}

int ParCheckGeneral() {
  const ParGeneral& g = ParTheModel().general;
  const bool ea = ParDirectionIsEa();
  int result = 0;
  if (!PowerOfTen(g.xyFactor)) result = -1;
  if (!(g.mout >= 0.01f && g.mout <= 10.0f)) result = -2;
  if (!ParIsAcceptedCharset(g.jeu)) result = -3;
  if (g.nomencl != "CNIG") result = -4;
  if (!ea) {
    if (g.auteur.empty()) result = -5;
    if (g.destina.empty()) result = -6;
    if (g.nbSeTopo == kParUnset) {
      result = -8;
    } else if (g.nbSeTopo < 0) {
      result = -7;
    }
  }
  if (g.dimCoord == 3 && !PowerOfTen(g.zFactor)) result = -1;
  if (g.dimCoord != 2 && g.dimCoord != 3) result = -9;
  if (ea) return result;
  if (!SysCoordValid(g)) result = -10;
  if (g.cMin[0] == kParUnset && g.cMin[1] == kParUnset && g.cMin[2] == kParUnset) result = -13;
  if (g.dimCoord == 3 && (g.cMin[2] == kParUnset || g.cMax[2] == kParUnset)) result = -12;
  bool ordered =
      g.cMin[0] < g.cMax[0] && g.cMin[1] < g.cMax[1] && (g.dimCoord != 3 || g.cMin[2] < g.cMax[2]);
  return ordered ? result : -12;
}
