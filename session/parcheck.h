// Cross checks of the parameter model, run at the end of each section, and the check of the
// general values against the character-set and reference-system tables. Each returns 0 when it
// passes or a negative code; a check that names an offending item hands its name back. The
// checks change nothing but the resolved data references of a component and the kinds of a
// quality's names. They never log.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "session/par.h"

int ParResolveCompoData(ParCompo& compo, std::string& name);
int ParCheckCompo(ParCompo& compo, std::string& name);
int ParCheckRela(const ParRela& rela, std::string& name);
// The relation in which a child stands a second time, with the child's name, or null.
const ParRela* ParCheckHierarchy(std::string& name);

// Names that head a relation, computed once for the checks of a whole section; they point into
// the model, so they hold while it is unchanged. The objects first in an ICO relation:
using ParNameSet = std::unordered_set<std::string_view>;
ParNameSet ParComplexHeads();
// The components first in the first group of a HIE relation.
ParNameSet ParHierarchyHeads();

int ParCheckObjet(const ParObjet& objet, const ParNameSet& complexHeads, std::string& name);
int ParCheckQuali(ParQuali& quali, std::string& name);
int ParCheckRelse(const ParRelse& relse, std::string& name);
int ParCheckRelco(const ParRelco& relco, std::string& name);

int ParCheckEquivCoHierarchy(const ParCompo& compo, const ParObjet& objet,
                             const ParNameSet& hierarchyHeads);
int ParCheckEquivRr(const ParRela& rela, const ParRelse* relse, const ParRelco* relco);

// 0, or -1 to -13 (no -11); -4 is the NOMENCL warning.
int ParCheckGeneral();
// When SYSCOORD was given and refused: what of it was refused (a French phrase, ISO 8859-1) and
// its value as written.
bool ParSysCoordRefused(std::string& what, std::string& value);

// The character sets that JEU may name.
bool ParIsAcceptedCharset(std::string_view jeu);
