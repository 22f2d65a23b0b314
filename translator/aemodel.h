// What a FED lot holds against the parameter model, for the FED to EDIGeO direction: objects of
// components the model does not translate, values of data names their component does not map,
// relations the model has nothing for (each counted and told once per kind at the end of its
// file), and the repeats inside one object record or across relation records. A partial model
// is the user's choice: what it leaves out is noted, not failed. Repeats that agree are written
// once with a notice; representations of one data name that disagree are left out and reported.
// Logs "AE" messages; writes nothing into the exchange.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"

// Forgets every count and every relation seen: at the start of a run.
void AeModelReset();

// Counts an object record whose component the model does not translate.
void AeModelUnmappedObject(const std::string& component);
// Counts a relation record left out because an object it names was left out as unmapped.
void AeModelUnmappedEnd();
// Counts a relation record for which the model has no relation between the two components.
void AeModelUnmappedRelation(int kind, const std::string& first, const std::string& second);

// Logs the notices of the object file (file is its name) and forgets their counts.
void AeModelReportObjects(const std::string& file);
// Logs the notices of the relation file.
void AeModelReportRelations(const std::string& file);

// What becomes of one representation of an object record.
enum class AeReprUse {
  kTranslate,  // its value and its label
  kPlacement,  // another label of a value already given: its label only
  kRepeat,     // the same as an earlier one: nothing, told
  kConflict,   // a data name given values that disagree: nothing, reported
  kUnmapped,   // a data name the component's correspondences do not list: nothing, counted
};

// The use of each representation of the record (index 0 for representation 1), for an object
// of the component equiv maps; logs the repeats and disagreements with file and line, and
// counts each disagreeing data name as passed over. component is the record's component code.
std::vector<AeReprUse> AeReprUses(const FedRecord& record, ParEquivCo& equiv,
                                  const std::string& component, const std::string& file);

// True the first time a relation element of this target (a RELSE or RELCO name, marked by
// construction) joins these two objects in this order; false when it was written before.
bool AeRelationFirstTime(const std::string& target, bool construction, int32_t first,
                         int32_t second);
