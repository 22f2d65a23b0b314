// Attribute values of the EDIGeO to FED output stage: an object's stored attribute values
// written into the current FED record as its name, orientation and graphic representations
// through the EQUIV_CO correspondences, and the text placements that position them.
// Results: 0, or a negative status once reported; nothing here begins or writes a record.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"

// What an object's attribute values give one record, worked out once: the fields and
// representations to set, in order, the notices to tell and the parameter items to count once
// the record is written. A value refused while working them out (-335, -336) is a step too, so
// that the record fails at the same place whichever way it is set.
struct EaValues {
  enum class Kind { Field, Repr, ReprField, EndRepr, Refused };
  struct Step {
    Kind kind;
    std::string keyword, value;  // Refused: value is the report's text
    int code;                    // reported with the text of `about` when the step fails
    std::string about;
  };
  std::vector<Step> steps;
  std::vector<std::pair<int, std::vector<std::string>>> notices;  // "NT" number, texts
  std::vector<int*> marks;
  // Object type and attribute of each value the EQUIV_CO item does not map: left out.
  std::vector<std::pair<std::string, std::string>> unmapped;
};

// Works out the object's attribute values for a record; reference and dimension give the
// position of texts without placement. orientation: the record's orientation text, which an
// ORI_SYMB value replaces (in tenths of a degree). labels: false for the later records of an
// object written as several, which then leave out its labelled values (each is written once,
// with its label, in the first record).
// 0, or -9999 once reported.
int EaComputeAttributes(int object, ParEquivCo& item, const FedPoint& reference, int dimension,
                        std::string& orientation, EaValues& values, bool labels = true);
// Sets the values into the current record: 0, or -335, -336, -341 or -342 reported. Setting
// them tells no notice and counts nothing, so that a record can be tried and discarded.
int EaSetValues(const EaValues& values);
// Tells the values' notices and counts their parameter items and the values left out: once, when
// the record is written.
void EaCountValues(const EaValues& values);
// All three: the values of a record written once, without a trial.
int EaWriteAttributes(int object, ParEquivCo& item, const FedPoint& reference, int dimension,
                      std::string& orientation);

// A value as a FED text of the owner (an object's or a link block's name): each "," and ";",
// which would end the field, becomes a blank, every other byte outside the FED text class the
// nearest byte of it, and a text past 72 characters is cut; each change is told by a notice
// naming the owner and the value ("NT" 5 for separators alone, 7 with the text written, 6 cut).
std::string EaFedText(const std::string& owner, const std::string& value);

// The object's text placement for the attribute key: 0 found (x, y, z texts, orientation in
// tenths of a degree, dimension 2 or 3), 1 none as the lot places no value of that attribute, 2
// none of the object's own though the lot places values of that attribute (the outputs stay "0",
// "0", "0", "0", 2 for both), or -9999.
int EaTextPlacement(int object, const std::string& attributeKey, std::string& x, std::string& y,
                    std::string& z, std::string& orientation, int& dimension);
