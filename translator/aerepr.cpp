// Representations of an object record: plain values, pre-coded values, coordinate values and
// text labels, each found through the object's EQUIV_CO correspondences.
#include "translator/aerepr.h"

#include <charconv>
#include <new>

#include "fed/fed.h"
#include "session/session.h"
#include "translator/aestate.h"

namespace {

// The data-item kind that each representation type must name.
std::string_view DataKindOf(std::string_view type) {
  if (type == "NG" || type == "DF") return "NGR";
  if (type == "SS" || type == "SS3D" || type == "DS" || type == "DS3D") return "GRL";
  if (type == "CT") return "GRC";
  if (type == "TL" || type == "TL3D") return "GRP";
  return {};
}

// A labelled value that its exchange placed nowhere is written as "NG": the value without a
// label, which a made-up position would add.
bool Unplaced(std::string_view type, const ParEquivCoAttr& data) {
  return type == "NG" && data.data->kind == "GRP";
}

bool ToInt(const std::string& text, int32_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ReprInt(FedRecord& record, int kind, int index, int field, int32_t& value) {
  std::string text;
  return FedGetReprField(record, kind, index, field, text) == 0 && ToInt(text, value);
}

bool RecordInt(FedRecord& record, int kind, int field, int32_t& value) {
  std::string text;
  return FedGetField(record, kind, field, text) == 0 && ToInt(text, value);
}

// Anchor, angle and size number of a label placed by its representation; the anchor of a
// symbol's label is the symbol's own point.
int PlacedLabel(FedRecord& record, int kind, int index, const ParEquivCoAttr& data, EdiPoint& at,
                float& angle, std::string& fontNumber) {
  const std::string& name = data.attribute->name;
  int32_t x = 0, y = 0, z = 0;
  if (data.data->kind == "GRC") {
    if (!RecordInt(record, kind, kFedFieldX, x)) return AeFail(602, {name});
    // A two-dimensional symbol has no z.
    if (!RecordInt(record, kind, kFedFieldY, y) ||
        (kind != kFedSymbol && !RecordInt(record, kind, kFedFieldZ, z)))
      return AeFail(603, {name});
  } else {
    if (!ReprInt(record, kind, index, kFedReprFieldX, x)) return AeFail(602, {name});
    if (!ReprInt(record, kind, index, kFedReprFieldY, y) ||
        !ReprInt(record, kind, index, kFedReprFieldZ, z))
      return AeFail(603, {name});
  }
  at = {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
  int32_t orientation = 0;
  if (!ReprInt(record, kind, index, kFedReprFieldOrientation, orientation))
    return AeFail(604, {name});
  angle = static_cast<float>(orientation);
  if (FedGetReprField(record, kind, index, kFedReprFieldRc, fontNumber) != 0)
    return AeFail(605, {name});
  if (fontNumber == "0") fontNumber = data.data->tcar;
  return 0;
}

int MakeLabel(FedRecord& record, int kind, int index, std::string_view componentKind,
              ParEquivCoAttr& data, std::vector<AeTextLabelEntry>& labels) {
  const std::string& name = data.attribute->name;
  const std::string& dataKind = data.data->kind;
  EdiPoint at{0, 0, 0};
  float angle = 0;
  std::string fontNumber;
  if (dataKind == "GRP" || dataKind == "GRL" || dataKind == "GRC") {
    if (PlacedLabel(record, kind, index, data, at, angle, fontNumber) != 0) return -1;
  } else if (dataKind == "NGR") {
    if (AeLabelPosition(record, kind, componentKind, at) != 0) return AeFail(606, {name});
    fontNumber = data.attribute->tcar;
  } else {
    return 0;
  }
  const ParTcar* font = AeFindFont(fontNumber);
  if (font == nullptr) return AeFail(607, {name});
  const ParGeneral& general = ParTheModel().general;
  const double factor = general.xyFactor;
  const double size = factor * general.mout;
  AeTextLabelEntry label;
  label.attribute = name;
  label.angle = angle;
  label.font = font->name;
  label.height = static_cast<float>(font->sizes[0] / size);
  label.widthFactor = static_cast<float>(font->sizes[1] / size / label.height);
  label.spacing = static_cast<float>(font->sizes[2] / size);
  label.x = at.x / factor;
  label.y = at.y / factor;
  label.z = at.z / factor;
  try {
    labels.push_back(std::move(label));
  } catch (const std::bad_alloc&) {
    return AeFail(500);
  }
  return 0;
}

// The representation's three coordinates, unscaled, as values of the three named attributes.
int AddCoordinates(FedRecord& record, int kind, int index, ParEquivCoAttr& data,
                   EdiElement* element) {
  const std::string& dataKind = data.data->kind;
  if ((dataKind == "GRP" || dataKind == "GRL") && data.sources[0] != nullptr &&
      data.sources[1] != nullptr && data.sources[2] != nullptr) {
    const int fields[3] = {kFedReprFieldX, kFedReprFieldY, kFedReprFieldZ};
    const int unreadable[3] = {602, 603, 901};
    for (int k = 0; k < 3; ++k) {
      std::string text;
      if (FedGetReprField(record, kind, index, fields[k], text) != 0)
        return AeFail(unreadable[k], {data.attribute->name});
      const std::string& target = data.sources[k]->name;
      if (AeAddAttributeValue('R', text.c_str(), target.c_str(), element) != 0)
        return AeFail(601, {target});
    }
  }
  ++data.data->mark;
  ++data.attribute->mark;
  return 0;
}

}  // namespace

bool AeReprFitsData(std::string_view type, const ParEquivCoAttr& data) {
  return data.data != nullptr && (DataKindOf(type) == data.data->kind || Unplaced(type, data));
}

ParEquivCoAttr* AeFindEquivData(std::string_view attributeName, ParEquivCo& equiv) {
  for (ParEquivCoAttr& data : equiv.attrs)
    if (data.attrName == attributeName) return &data;
  return nullptr;
}

ParEquivCoAttr* AeFindEquivDataByName(std::string_view dataName, ParEquivCo& equiv) {
  for (ParEquivCoAttr& data : equiv.attrs)
    if (data.dataName == dataName) return &data;
  return nullptr;
}

const ParTcar* AeFindFont(std::string_view number) {
  return ParFindTcar(number, ParTheModel().general.tcars);
}

int AeGraphicValue(FedRecord& record, int kind, int index, ParEquivCo& equiv, EdiElement* element) {
  std::string name;
  if (FedGetReprField(record, kind, index, kFedReprFieldLabel, name) != 0) return AeFail(495);
  const ParEquivCoAttr* data = AeFindEquivDataByName(name, equiv);
  if (data == nullptr) return 0;
  const ParAttri& attribute = *data->attribute;
  std::string type;
  if (FedGetReprField(record, kind, index, kFedReprFieldType, type) != 0) return AeFail(498);
  if (!AeReprFitsData(type, *data)) return AeFail(499, {attribute.name});
  std::string value;
  if (FedGetReprField(record, kind, index, kFedReprFieldText, value) != 0) return AeFail(497);
  int added = 0;
  if (attribute.codes.empty()) {
    // The text is what is written: a count beside it that says otherwise is told with the line.
    if (static_cast<long>(value.size()) > ParToInt(attribute.width))
      return AeFail(620, {SesArgs().fedBase + ".ASC", std::to_string(record.line), value,
                          std::to_string(value.size()), attribute.name, attribute.width});
    added = AeAddAttributeValue(AeFormatLetter(attribute), value.c_str(), attribute.name.c_str(),
                                element);
  } else {
    added = AeAddPrecodedValue(*data, value.c_str(), record.line, element);
  }
  if (added == 0) return 0;
  // Where the value stands in the lot, after the line that says why it was refused.
  return AeFail(726, {SesArgs().fedBase + ".ASC", std::to_string(record.line),
                      std::to_string(record.number), value, attribute.name});
}

int AeTextLabel(FedRecord& record, int kind, int index, std::string_view componentKind,
                ParEquivCo& equiv, std::vector<AeTextLabelEntry>& labels, EdiElement* element) {
  std::string name;
  if (FedGetReprField(record, kind, index, kFedReprFieldLabel, name) != 0) return AeFail(495);
  ParEquivCoAttr* data = AeFindEquivDataByName(name, equiv);
  if (data == nullptr) return 0;
  const auto at = static_cast<std::size_t>(index - 1);
  if (index >= 1 && at < record.reprs.size() && Unplaced(record.reprs[at].typeName, *data))
    return 0;
  if (data->sourceKind == "TAS") return AddCoordinates(record, kind, index, *data, element);
  if (data->sourceKind == "TAG")
    return MakeLabel(record, kind, index, componentKind, *data, labels);
  return 0;
}
