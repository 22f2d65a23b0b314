// Relations between FED objects (the records of the ".RLT" file) as EDIGeO links: the product
// relation that joins the two objects' components is found in the parameter model, its EQUIV_RR
// item names the semantic (RELSE) or construction (RELCO) relation, and one LNK element ties the
// two object features. Both objects must have been translated from the ".ASC" file first.
// Results are 0 (also for a record passed over) or -1 after logging an "AE" message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "edigeo/edigeo.h"
#include "fed/fed.h"
#include "session/session.h"
#include "translator/aeid.h"

// The EQUIV_CO item of a product component, null when none.
ParEquivCo* AeFindEquivCo(std::string_view component);
// The EQUIV_RR item of a product relation, null when none.
ParEquivRr* AeFindEquivRr(std::string_view relation);

// FILSPERE: the product relation of kind "HIE" with a member group whose first code is parent
// and whose other codes include child. count receives how many relations qualify; the one found
// is returned only when exactly one does.
ParRela* AeFindHierarchy(std::string_view child, std::string_view parent, int& count);

// Kinds 11 to 15: every product relation of the record kind's word ("RLS", "SDB", "SOR", "RHM")
// with a member group whose first two codes are a and b in either order, in model order.
std::vector<ParRela*> AeFindRelations(int kind, std::string_view a, std::string_view b);

// One end of a relation: the object's identifier and the subset that holds its feature.
struct AeRelationEnd {
  std::string id;
  EdiVecSubset* subset = nullptr;
};

// Translates a relation record of kind 10 to 15; spatial receives the objects of no topology set.
int AeRelation(FedRecord& record, int kind, EdiVecSubset* spatial);

// Writes the link of the EQUIV_RR item between the operands a and b (fields 20 and 21) and counts
// its use; the parent b comes first for FILSPERE.
int AeRelationLink(int kind, ParEquivRr& equiv, const AeRelationEnd& a, const AeRelationEnd& b);
