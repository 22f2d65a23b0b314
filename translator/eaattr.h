// Attribute values of the EDIGeO to FED output stage: an object's stored attribute values
// written into the current FED record as its name, orientation and graphic representations
// through the EQUIV_CO correspondences, and the text placements that position them.
// Results: 0, or a negative status once reported; nothing here begins or writes a record.
#pragma once

#include <string>

#include "session/session.h"

// Writes the object's attribute values into the current record; reference and dimension give
// the position of texts without placement. orientation: the record's orientation text, which
// an ORI_SYMB value replaces (in tenths of a degree). 0, or -335, -336, -341, -342 or -9999.
// A trial sets the same fields, so that a record can be tried and discarded before any record
// of its object is written, but counts no use of the parameter items and tells no notice: the
// write that follows does both.
int EaWriteAttributes(int object, ParEquivCo& item, const FedPoint& reference, int dimension,
                      std::string& orientation, bool trial = false);

// A value as a FED text of the owner (an object's or a link block's name): each "," and ";",
// which would end the field, becomes a blank, and a text past 72 characters is cut; each change
// is told by a notice ("NT" 5, 6) naming the owner and the value.
std::string EaFedText(const std::string& owner, const std::string& value);

// The object's text placement for the attribute key: 0 found (x, y, z texts, orientation in
// tenths of a degree, dimension 2 or 3), 1 none (the outputs stay "0", "0", "0", "0", 2), or
// -9999.
int EaTextPlacement(int object, const std::string& attributeKey, std::string& x, std::string& y,
                    std::string& z, std::string& orientation, int& dimension);
