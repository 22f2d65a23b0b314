// Full check of the links of the current base as its files hold them (changes still in the
// directory cache are not seen): the parent-child tree and its sibling chains, the class
// chains against the class table, the relation lists and their symmetry, the name index
// against the names the objects bear, the data records, and the free lists of NAME.DIR and
// NAME.NOM.DEB. Every walk is bounded by the number of records. Never changes a file; never
// prints.
#pragma once

#include <string>
#include <vector>

// The number of faults found, 0 for a sound base; the first ones are described in problems
// when it is given.
int BaseCheck(std::vector<std::string>* problems);
