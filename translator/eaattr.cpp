// Attribute values of the output stage. The values come from the object's data in the work base
// (count, then key and value each as a length and its bytes four per word); their positions and
// directions from the text placement blocks kept in the ".ECR" metafiles.
#include "translator/eaattr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "objbase/db.h"
#include "fed/fed.h"
#include "session/session.h"
#include "translator/eafile.h"
#include "translator/eareader.h"
#include "translator/easplit.h"
#include "translator/eastate.h"
#include "translator/eatemp.h"
#include "translator/eawork.h"

namespace {

constexpr int kUserWords = 10;
constexpr std::size_t kMaxText = 72;
constexpr int kPlacementAttributes = 13;
static_assert(kEaPlacementFields == 1 + 2 * kPlacementAttributes,
              "the split keeps a placement's count and its pairs");
// Copied rather than assigned from a literal: GCC 12 warns falsely on the literal's copy.
const std::string kZero(1, '0');

std::string NoText(int object) { return "No " + std::to_string(object); }

// A decimal number at the start of text.
bool LeadingNumber(const std::string& text, double& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  return end != begin;
}

// ORI_SYMB: tenths of a degree, the decimal point replaced by the digit after it. An
// unreadable value is a refused step.
bool Orientation(const std::string& value, std::string& orientation, EaValues& out) {
  double number = 0;
  if (!LeadingNumber(value, number) || !(number < 2147483647.0)) {
    out.steps.push_back({EaValues::Kind::Refused, {}, value, -336, value});
    return false;
  }
  std::size_t point = value.find('.');
  orientation =
      point == std::string::npos ? value : value.substr(0, point) + value.substr(point + 1, 1);
  return true;
}

void Repr(EaValues& out, const std::string& type, const std::string& about) {
  out.steps.push_back({EaValues::Kind::Repr, type, {}, -342, about});
}

void ReprField(EaValues& out, const char* keyword, const std::string& value,
               const std::string& about) {
  out.steps.push_back({EaValues::Kind::ReprField, keyword, value, -342, about});
}

void EndRepr(EaValues& out, const std::string& about) {
  out.steps.push_back({EaValues::Kind::EndRepr, {}, {}, -342, about});
}

// One "NG" representation holding a coordinate of a text placement.
void CoordinateRepr(EaValues& out, const ParDonnee& target, const std::string& text,
                    const std::string& about) {
  Repr(out, "NG", about);
  ReprField(out, "LABEL", target.name, about);
  ReprField(out, "TEXTE", text, about);
  ReprField(out, "NBC", std::to_string(text.size()), about);
  EndRepr(out, about);
}

// A value as a FED text; each change is a notice naming the owner, kept in notices. The owner's
// name is asked for only when a notice needs it: most values need none.
template <typename Owner>
std::string Mended(const Owner& owner, const std::string& value,
                   std::vector<std::pair<int, std::vector<std::string>>>& notices) {
  // Each byte that FED cannot hold becomes the nearest one it can. One notice per text: the
  // commas and semicolons alone keep their own, any other byte names the text as written.
  std::string text = value;
  bool separators = false, others = false;
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (FedIsTextByte(byte)) continue;
    (c == ',' || c == ';' ? separators : others) = true;
    c = FedNearestTextByte(byte);
  }
  if (others) {
    notices.push_back({7, {owner(), value, text}});
  } else if (separators) {
    notices.push_back({5, {owner(), value}});
  }
  if (text.size() > kMaxText) {
    text.resize(kMaxText);
    notices.push_back({6, {owner(), value}});
  }
  return text;
}

// The steps of one value; false once a step is refused or a failure reported (result then
// holds kSesReported).
bool ComputeValue(int object, ParEquivCo& item, const std::string& key, const std::string& value,
                  const FedPoint& reference, int dimension, const std::string& orientation,
                  bool labels, EaValues& out, int& result) {
  const EaScdEntry* scd = EaScdFind(key);
  std::string_view attrName = EaKeyField(key, 4);
  auto corr = std::find_if(item.attrs.begin(), item.attrs.end(),
                           [&](const ParEquivCoAttr& a) { return a.attrName == attrName; });
  if (corr == item.attrs.end() || corr->data == nullptr) {
    // Not mapped for this type: the value and its label are left out, the object goes on.
    out.unmapped.emplace_back(item.objetName, std::string(attrName));
    return true;
  }
  ParDonnee& data = *corr->data;
  auto owner = [object] {
    char buffer[81] = {};
    return DbGetName(object, buffer) == 0 ? std::string(buffer) : NoText(object);
  };
  if (item.compo != nullptr && data.name == item.compo->designated)
    out.steps.push_back(
        {EaValues::Kind::Field, "NOM_OBJET", Mended(owner, value, out.notices), -341, data.name});
  std::string type = data.kind == "GRP" || corr->targetKind == "TGP"   ? "TL"
                     : data.kind == "GRC" || corr->targetKind == "TGC" ? "CT"
                                                                       : "NG";
  // A label drawn again by each record of the object would be read back as that many labels,
  // and a labelled data takes no value without its label: the value is the first record's.
  if (type == "TL" && !labels) return true;
  std::string x = std::to_string(reference.x), y = std::to_string(reference.y),
              z = std::to_string(reference.z);
  std::string reprOrientation = orientation;
  int dim = dimension;
  bool targets =
      corr->targets[0] != nullptr && corr->targets[1] != nullptr && corr->targets[2] != nullptr;
  if (type == "TL" || (type == "NG" && targets)) {
    std::string px, py, pz, po;
    int pd = 2;
    int found = EaTextPlacement(object, key, px, py, pz, po, pd);
    if (found < 0) {
      result = found;
      return false;
    }
    if (type == "TL" && found == 2) {
      // The lot places this attribute's values but not this one (its placement may have been
      // linked to an object missing from the lot): a position made up here would move the label,
      // so the value is written without one.
      type = "NG";
      out.notices.push_back({9, {owner(), value, std::string(attrName)}});
    } else if (type == "TL") {
      if (found == 0) {
        x = px, y = py, z = pz, reprOrientation = po, dim = pd;
      } else {
        reprOrientation = kZero;
      }
      if (dim == 3) type = "TL3D";
    } else if (found == 0) {
      CoordinateRepr(out, *corr->targets[0], px, data.name);
      CoordinateRepr(out, *corr->targets[1], py, data.name);
      if (pd == 3) CoordinateRepr(out, *corr->targets[2], pz, data.name);
    }
  }
  std::string text = value;
  if (ParIsAbsent(corr->composed) && scd != nullptr) {
    if (const std::string* label = EaPrecodedLabel(scd->dicKey, value)) text = *label;
  }
  text = Mended(owner, text, out.notices);
  Repr(out, type, data.name);
  ReprField(out, "LABEL", data.name, data.name);
  ReprField(out, "TEXTE", text, data.name);
  ReprField(out, "NBC", std::to_string(text.size()), data.name);
  if (type != "NG") {
    ReprField(out, "TAILLE_CAR", data.tcar, data.name);
    ReprField(out, "OUTIL_TRAIT", data.second, data.name);
    ReprField(out, "ORIENTATION", reprOrientation, data.name);
  }
  if (type == "CT")
    ReprField(out, "CHAMP_TEXTE", ParIsAbsent(corr->targetNumber) ? data.first : corr->targetNumber,
              data.name);
  if (type == "TL" || type == "TL3D") {
    ReprField(out, "CO_X", x, data.name);
    ReprField(out, "CO_Y", y, data.name);
    if (type == "TL3D") ReprField(out, "CO_Z", z, data.name);
  }
  EndRepr(out, data.name);
  out.marks.push_back(&data.mark);
  if (corr->attribute != nullptr) out.marks.push_back(&corr->attribute->mark);
  return true;
}

// The object's labels that the split left out, counted with its type and their attribute.
int PlacementsLeftOut(int object, const ParEquivCo& item, EaValues& out) {
  for (int index = 1;; ++index) {
    int kind = 0, related = 0, i = index;
    if (DbNthRelated(object, &i, &kind, &related) != 0) {
      SesReportError(-804, {NoText(object)});
      return kSesReported;
    }
    if (related == 0) return 0;
    if (kind != 4) continue;
    char name[81] = {};
    if (DbGetName(related, name) != 0) {
      SesReportError(-807, {NoText(related)});
      return kSesReported;
    }
    if (const std::string* attribute = EaPlacementLeftOut(name))
      out.unmapped.emplace_back(item.objetName, *attribute);
  }
}

}  // namespace

std::string EaFedText(const std::string& owner, const std::string& value) {
  std::vector<std::pair<int, std::vector<std::string>>> notices;
  std::string text = Mended([&owner] { return owner; }, value, notices);
  for (const auto& [number, texts] : notices) SesLogError("NT", number, texts);
  return text;
}

int EaComputeAttributes(int object, ParEquivCo& item, const FedPoint& reference, int dimension,
                        std::string& orientation, EaValues& values, bool labels) {
  values = EaValues{};
  int attrs[kUserWords] = {};
  if (DbGetAttrs(object, attrs) != 0) {
    SesReportError(-823, {NoText(object)});
    return kSesReported;
  }
  if (int r = labels ? PlacementsLeftOut(object, item, values) : 0; r != 0) return r;
  if (attrs[0] < 1) return 0;
  std::vector<int> words;
  EaAttributes pairs;
  try {
    words.assign(static_cast<std::size_t>(attrs[0]), 0);
    int read = 0;
    if (DbGetData(object, 1, attrs[0], &read, words.data()) != 0 || read != attrs[0] ||
        !EaUnpackAttributes(words, pairs)) {
      SesReportError(-824, {NoText(object)});
      return kSesReported;
    }
    for (const auto& [key, value] : pairs) {
      int result = 0;
      const bool more = EaScdFind(key) != nullptr
                            ? ComputeValue(object, item, key, value, reference, dimension,
                                           orientation, labels, values, result)
                            : Orientation(value, orientation, values);
      if (result != 0) return result;
      if (!more) break;
    }
  } catch (const std::bad_alloc&) {
    SesReportError(kSesNoMemory);
    return kSesReported;
  }
  return 0;
}

int EaSetValues(const EaValues& values) {
  for (const EaValues::Step& step : values.steps) {
    bool done = false;
    switch (step.kind) {
      case EaValues::Kind::Field: done = FedSetField(step.keyword, step.value) == 0; break;
      case EaValues::Kind::Repr: done = FedBeginRepr(step.keyword) == 0; break;
      case EaValues::Kind::ReprField: done = FedSetReprField(step.keyword, step.value) == 0; break;
      case EaValues::Kind::EndRepr: done = FedEndRepr() == 0; break;
      case EaValues::Kind::Refused: break;
    }
    if (!done) {
      SesReportError(step.code, {step.about});
      return step.code;
    }
  }
  return 0;
}

void EaCountValues(const EaValues& values) {
  for (const auto& [number, texts] : values.notices) SesLogError("NT", number, texts);
  for (int* mark : values.marks) ++*mark;
  for (const auto& typeAndAttribute : values.unmapped)
    ++EaTheState().unmappedValues[typeAndAttribute];
}

int EaWriteAttributes(int object, ParEquivCo& item, const FedPoint& reference, int dimension,
                      std::string& orientation) {
  EaValues values;
  if (int r = EaComputeAttributes(object, item, reference, dimension, orientation, values); r != 0)
    return r;
  if (int r = EaSetValues(values); r != 0) return r;
  EaCountValues(values);
  return 0;
}

namespace {

// The text placement whose ".ECR" block is named; 0 fits, 1 does not, -9999 reported.
int TryPlacement(int placement, const std::string& attributeKey, std::string& x, std::string& y,
                 std::string& z, double& di3, double& di4, int& dimension) {
  char nameBuffer[81] = {};
  if (DbGetName(placement, nameBuffer) != 0) {
    SesReportError(-807, {NoText(placement)});
    return kSesReported;
  }
  std::string name = nameBuffer;
  // Left out by the split: it shows an attribute the model does not map, so not this one.
  if (EaPlacementLeftOut(name) != nullptr) return 1;
  std::string reference = name;
  if (std::size_t at = reference.find(";FEA;"); at != std::string::npos)
    reference.replace(at, 5, ";ECR;");
  std::string file;
  EaTempHandle temp = 0;
  if (EaTempFile(reference, file, temp) != 0) return EaReportOpenFailure(file);
  std::vector<std::string> values;
  int read = EaTempReadPlacement(temp, reference, values);
  if (read == kSesReported) return read;
  if (read != 0) {
    SesReportError(-505, {file, name, "FEA"});
    return kSesReported;
  }
  const EaSpecialKeys& keys = EaTheState().keys;
  int result = 1;
  bool haveDi3 = false, haveDi4 = false, haveNode = false;
  // Field i of the block, from the fifth.
  auto field = [&](unsigned long i) -> const std::string* {
    return i - 5 < values.size() ? &values[i - 5] : nullptr;
  };
  auto fail = [&](int code, std::vector<SesText> texts) {
    SesReportError(code, texts);
    result = kSesReported;
  };
  if (field(5) == nullptr || std::atoi(field(5)->c_str()) != kPlacementAttributes) {
    fail(-600, {file, name, "FEA"});
  }
  for (int i = 0; result == 1 && i < kPlacementAttributes; ++i) {
    unsigned long at = 6 + 2 * static_cast<unsigned long>(i);
    const std::string* pairKey = field(at);
    const std::string* value = field(at + 1);
    if (pairKey == nullptr || value == nullptr) {
      fail(-505, {file, name, "FEA"});
    } else if (!keys.di3.empty() && *pairKey == keys.di3) {
      if (!LeadingNumber(*value, di3)) fail(-332, {name});
      haveDi3 = true;
    } else if (!keys.di4.empty() && *pairKey == keys.di4) {
      if (!LeadingNumber(*value, di4)) fail(-333, {name});
      haveDi4 = true;
    } else if (!keys.atr.empty() && *pairKey == keys.atr && *value == attributeKey) {
      int index = 1, kind = 5, node = 0;
      char nodeBuffer[81] = {};
      if (DbNthRelated(placement, &index, &kind, &node) != 0) {
        fail(-804, {name});
      } else if (node != 0 && DbGetName(node, nodeBuffer) != 0) {
        fail(-807, {NoText(node)});
      } else if (node != 0) {
        std::string nodeName = nodeBuffer, nodeFile;
        EaTempHandle nodeTemp = 0;
        FedPoint point;
        if (EaTempFile(nodeName, nodeFile, nodeTemp) != 0) {
          result = EaReportOpenFailure(nodeFile);
        } else if (int r = EaTempReadNode(nodeTemp, nodeName, kEaTextNode, point, dimension);
                   r == 2) {
          fail(-334, {nodeName});
        } else if (r != 0) {
          if (r != kSesReported) fail(-503, {nodeFile, nodeName, "PNO"});
          result = kSesReported;
        } else {
          x = std::to_string(point.x);
          y = std::to_string(point.y);
          z = std::to_string(point.z);
          haveNode = true;
        }
      }
    }
  }
  if (result == 1 && haveDi3 && haveDi4 && haveNode) result = 0;
  return result;
}

}  // namespace

int EaTextPlacement(int object, const std::string& attributeKey, std::string& x, std::string& y,
                    std::string& z, std::string& orientation, int& dimension) {
  x = y = z = orientation = kZero;
  dimension = 2;
  const std::vector<std::string>& table = EaTextAttrTable();
  if (!std::binary_search(table.begin(), table.end(), attributeKey)) return 1;
  for (int index = 1;; ++index) {
    int kind = 0, related = 0, i = index;
    if (DbNthRelated(object, &i, &kind, &related) != 0) {
      SesReportError(-804, {NoText(object)});
      return kSesReported;
    }
    if (related == 0) return 2;
    if (kind != 4) continue;
    std::string px = "0", py = "0", pz = "0";
    double di3 = 0, di4 = 0;
    int dim = 2;
    int result = TryPlacement(related, attributeKey, px, py, pz, di3, di4, dim);
    if (result < 0) return result;
    if (result == 0) {
      x = px, y = py, z = pz, dimension = dim;
      // Rounded, not truncated: a direction written from tenths of a degree comes back as
      // the same tenth.
      orientation = std::to_string(std::lround(std::atan2(di4, di3) * 1800 / std::numbers::pi));
      return 0;
    }
  }
}
