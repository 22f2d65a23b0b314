// Representations of a FED object record turned into what its EDIGeO feature carries: plain
// attribute values, coordinate values and text labels, each found through the object's EQUIV_CO
// correspondences, and the text objects (node, feature, two links) that stand for the labels.
// Also converts a value text to an attribute value of a given format. Results are 0 or -1; each
// failure is logged once as an "AE" message. Never writes the labelled object's own feature.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edigeo/edigeo.h"
#include "fed/fed.h"
#include "session/session.h"

// One text label of an object, collected while its feature is built.
struct AeTextLabelEntry {
  std::string attribute;  // attribute name
  float angle = 0;        // tenths of a degree
  std::string font;       // the TCAR item's name
  float height = 0, widthFactor = 0, spacing = 0;
  double x = 0, y = 0, z = 0;  // anchor, scaled
};

// The plain value of representation index (from 1) of the record, added to element.
int AeGraphicValue(FedRecord& record, int kind, int index, ParEquivCo& equiv, EdiElement* element);

// The coordinate values (added to element) or the text label (appended to labels) of
// representation index; componentKind is the component's kind word ("EDL", "EDS", "SYM", "ENL").
int AeTextLabel(FedRecord& record, int kind, int index, std::string_view componentKind,
                ParEquivCo& equiv, std::vector<AeTextLabelEntry>& labels, EdiElement* element);

// Writes the text object of a label of object number into subset.
int AeTextObject(const AeTextLabelEntry& label, std::string_view objectNumber, ParEquivCo& equiv,
                 EdiVecSubset* subset);

// Adds value, read by format letter, as a value of attribute identifier attId.
int AeAddAttributeValue(char format, const char* value, const char* attId, EdiElement* element);

// Adds the code of a pre-coded value: value is a code in mode 'C', else a description.
int AeAddPrecodedValue(const ParEquivCoAttr& data, const char* value, long line,
                       EdiElement* element);

// Anchor (unscaled) of an "NGR" label by the component's kind word.
int AeLabelPosition(FedRecord& record, int kind, std::string_view componentKind, EdiPoint& anchor);

// The first TCAR item whose number is the value of the number text; null when none.
const ParTcar* AeFindFont(std::string_view number);

// The correspondence of an attribute name, or of a data-item name; null when none.
ParEquivCoAttr* AeFindEquivData(std::string_view attributeName, ParEquivCo& equiv);
ParEquivCoAttr* AeFindEquivDataByName(std::string_view dataName, ParEquivCo& equiv);

// Whether a representation of this type (TL, NG, ...) may give the data item of data.
bool AeReprFitsData(std::string_view type, const ParEquivCoAttr& data);

// The attribute's value-format letter, ' ' for a blank, '?' for anything else.
char AeFormatLetter(const ParAttri& attribute);

// Characters after "." up to the exponent mark or the end; 0 without ".".
int AeDecimalDigits(std::string_view text);
// Characters after the first "e" (else "E"), sign included; 0 without either.
int AeExponentDigits(std::string_view text);

// The mean of the points, taken relative to the first one, into x and y (z untouched);
// -1 when there are none.
int AeMeanPoint(std::span<const FedPoint> points, EdiPoint& mean);
