// Translation parameter file, inside: the look-ups that the checks and the builders use beside
// those of session/session.h. Look-ups never fail: a missing entry is a null pointer (or -1).
#pragma once

#include <list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

ParDonnee* ParFindDonnee(std::string_view name, std::list<ParDonnee>& list);
ParRela* ParFindRela(std::string_view name, std::list<ParRela>& list);
ParQuali* ParFindQuali(std::string_view name, std::list<ParQuali>& list);
ParRelse* ParFindRelse(std::string_view name, std::list<ParRelse>& list);
ParRelco* ParFindRelco(std::string_view name, std::list<ParRelco>& list);
ParEquivCo* ParFindEquivCo(std::string_view code, std::string_view objet,
                           std::list<ParEquivCo>& list);

// Index of the first equal entry of an unordered array, -1 when none.
int ParNameIndex(std::string_view name, std::span<const std::string> names);

ParObjet* ParEquivCoFindObject(std::string_view name, std::list<ParEquivCo>& list);
ParRelse* ParEquivRrFindRelse(std::string_view name, std::list<ParEquivRr>& list);
ParRelco* ParEquivRrFindRelco(std::string_view name, std::list<ParEquivRr>& list);
ParAttri* ParEquivFindAttribute(std::string_view name, std::list<ParEquivCo>& cos,
                                std::list<ParEquivRr>& rrs);

// 0 when every name is in the list, else 1000 + the 1-based position of the first missing one.
int ParAllCompoExist(std::span<const std::string> names, std::list<ParCompo>& list);
int ParAllObjetExist(std::span<const std::string> names, std::list<ParObjet>& list);
int ParAllAttriExist(std::span<const std::string> names, std::list<ParAttri>& list);
int ParAllQualiExist(std::span<const std::string> names, std::list<ParQuali>& list);

// Fills kinds with "OBJ", "ATT", "ASS" or "REL"; 0, or 1000 + the 0-based position of the
// first name found in none of the lists.
int ParClassifyQualiNames(std::span<const std::string> names, std::vector<std::string>& kinds,
                          ParModel& model);
