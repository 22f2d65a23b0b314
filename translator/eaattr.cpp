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
#include "session/session.h"
#include "translator/eafile.h"
#include "translator/easplit.h"
#include "translator/eastate.h"
#include "translator/eatemp.h"
#include "translator/eawork.h"

namespace {

constexpr int kUserWords = 10;
constexpr std::size_t kMaxText = 72;
constexpr int kPlacementAttributes = 13;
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

// ORI_SYMB: tenths of a degree, the decimal point replaced by the digit after it.
int Orientation(const std::string& value, std::string& orientation) {
  double number = 0;
  if (!LeadingNumber(value, number) || !(number < 2147483647.0)) {
    SesReportError(-336, {value});
    return -336;
  }
  std::size_t point = value.find('.');
  orientation = point == std::string::npos
                    ? value
                    : value.substr(0, point) + value.substr(point + 1, 1);
  return 0;
}

bool SetRepr(const char* keyword, const std::string& value) {
  return FedSetReprField(keyword, value) == 0;
}

// One "NG" representation holding a coordinate of a text placement.
bool CoordinateRepr(const ParDonnee& target, const std::string& text) {
  return FedBeginRepr("NG") == 0 && SetRepr("LABEL", target.name) && SetRepr("TEXTE", text) &&
         SetRepr("NBC", std::to_string(text.size())) && FedEndRepr() == 0;
}

// A value as a FED text, the change told only when told is set.
std::string Mended(const std::string& owner, const std::string& value, bool told) {
  std::string text = value;
  if (text.find_first_of(",;") != std::string::npos) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == ',' || c == ';'; }, ' ');
    if (told) SesLogError("NT", 5, {owner, value});
  }
  if (text.size() > kMaxText) {
    text.resize(kMaxText);
    if (told) SesLogError("NT", 6, {owner, value});
  }
  return text;
}

int WriteValue(int object, ParEquivCo& item, const std::string& key, const std::string& value,
               const FedPoint& reference, int dimension, const std::string& orientation,
               bool trial) {
  const EaScdEntry* scd = EaScdFind(key);
  std::string_view attrName = EaKeyField(key, 4);
  auto corr = std::find_if(item.attrs.begin(), item.attrs.end(),
                           [&](const ParEquivCoAttr& a) { return a.attrName == attrName; });
  if (corr == item.attrs.end() || corr->data == nullptr) {
    SesReportError(-335, {key});
    return -335;
  }
  ParDonnee& data = *corr->data;
  char ownerBuffer[81] = {};
  const std::string owner = DbGetName(object, ownerBuffer) == 0 ? ownerBuffer : NoText(object);
  if (item.compo != nullptr && data.name == item.compo->designated &&
      FedSetField("NOM_OBJET", Mended(owner, value, !trial)) != 0) {
    SesReportError(-341, {data.name});
    return -341;
  }
  std::string type = data.kind == "GRP" || corr->targetKind == "TGP"   ? "TL"
                     : data.kind == "GRC" || corr->targetKind == "TGC" ? "CT"
                                                                         : "NG";
  std::string x = std::to_string(reference.x), y = std::to_string(reference.y),
              z = std::to_string(reference.z);
  std::string reprOrientation = orientation;
  int dim = dimension;
  bool targets = corr->targets[0] != nullptr && corr->targets[1] != nullptr &&
                 corr->targets[2] != nullptr;
  bool failed = false;
  if (type == "TL" || (type == "NG" && targets)) {
    std::string px, py, pz, po;
    int pd = 2;
    int found = EaTextPlacement(object, key, px, py, pz, po, pd);
    if (found < 0) return found;
    if (type == "TL") {
      if (found == 0) {
        x = px, y = py, z = pz, reprOrientation = po, dim = pd;
      } else {
        reprOrientation = kZero;
      }
      if (dim == 3) type = "TL3D";
    } else if (found == 0) {
      failed = !CoordinateRepr(*corr->targets[0], px) || !CoordinateRepr(*corr->targets[1], py) ||
               (pd == 3 && !CoordinateRepr(*corr->targets[2], pz));
    }
  }
  std::string text = value;
  if (ParIsAbsent(corr->composed) && scd != nullptr) {
    if (const std::string* label = EaPrecodedLabel(scd->dicKey, value)) text = *label;
  }
  text = Mended(owner, text, !trial);
  if (!failed) {
    failed = FedBeginRepr(type) != 0 || !SetRepr("LABEL", data.name) || !SetRepr("TEXTE", text) ||
             !SetRepr("NBC", std::to_string(text.size()));
  }
  if (!failed && type != "NG") {
    failed = !SetRepr("TAILLE_CAR", data.tcar) || !SetRepr("OUTIL_TRAIT", data.second) ||
             !SetRepr("ORIENTATION", reprOrientation);
  }
  if (!failed && type == "CT") {
    failed = !SetRepr("CHAMP_TEXTE",
                      ParIsAbsent(corr->targetNumber) ? data.first : corr->targetNumber);
  }
  if (!failed && (type == "TL" || type == "TL3D")) {
    failed = !SetRepr("CO_X", x) || !SetRepr("CO_Y", y) || (type == "TL3D" && !SetRepr("CO_Z", z));
  }
  if (failed || FedEndRepr() != 0) {
    SesReportError(-342, {data.name});
    return -342;
  }
  if (trial) return 0;
  ++data.mark;
  if (corr->attribute != nullptr) ++corr->attribute->mark;
  return 0;
}

}  // namespace

std::string EaFedText(const std::string& owner, const std::string& value) {
  return Mended(owner, value, true);
}

int EaWriteAttributes(int object, ParEquivCo& item, const FedPoint& reference, int dimension,
                      std::string& orientation, bool trial) {
  int attrs[kUserWords] = {};
  if (DbGetAttrs(object, attrs) != 0) {
    SesReportError(-823, {NoText(object)});
    return kSesReported;
  }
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
  } catch (const std::bad_alloc&) {
    SesReportError(kSesNoMemory);
    return kSesReported;
  }
  for (const auto& [key, value] : pairs) {
    int result = EaScdFind(key) != nullptr
                     ? WriteValue(object, item, key, value, reference, dimension, orientation,
                                  trial)
                     : Orientation(value, orientation);
    if (result != 0) return result;
  }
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
  std::string reference = name;
  if (std::size_t at = reference.find(";FEA;"); at != std::string::npos)
    reference.replace(at, 5, ";ECR;");
  std::string file;
  MtflHandle metafile = 0;
  if (EaTempFile(reference, file, metafile) != 0) {
    SesReportError(-500, {file});
    return kSesReported;
  }
  MtflBlock block{};
  int read = EaTempReadBlock(metafile, "FEA", EaKeyField(reference, 4), &block);
  if (read == kSesReported) return read;
  if (read != 0) {
    SesReportError(-505, {file, name, "FEA"});
    return kSesReported;
  }
  const EaSpecialKeys& keys = EaTheState().keys;
  std::string fieldName, value, pairKey;
  std::size_t length = 0;
  char format = 0;
  int charset = 0;
  int result = 1;
  bool haveDi3 = false, haveDi4 = false, haveNode = false;
  auto field = [&](unsigned long i, std::string& out) {
    return EaGetField(&block, i, &fieldName, &out, &length, &format, &charset) == 0;
  };
  auto fail = [&](int code, std::vector<SesText> texts) {
    SesReportError(code, texts);
    result = kSesReported;
  };
  if (!field(5, value) || std::atoi(value.c_str()) != kPlacementAttributes) {
    fail(-600, {file, name, "FEA"});
  }
  for (int i = 0; result == 1 && i < kPlacementAttributes; ++i) {
    unsigned long at = 6 + 2 * static_cast<unsigned long>(i);
    if (!field(at, pairKey) || !field(at + 1, value)) {
      fail(-505, {file, name, "FEA"});
    } else if (!keys.di3.empty() && pairKey == keys.di3) {
      if (!LeadingNumber(value, di3)) fail(-332, {name});
      haveDi3 = true;
    } else if (!keys.di4.empty() && pairKey == keys.di4) {
      if (!LeadingNumber(value, di4)) fail(-333, {name});
      haveDi4 = true;
    } else if (!keys.atr.empty() && pairKey == keys.atr && value == attributeKey) {
      int index = 1, kind = 5, node = 0;
      char nodeBuffer[81] = {};
      if (DbNthRelated(placement, &index, &kind, &node) != 0) {
        fail(-804, {name});
      } else if (node != 0 && DbGetName(node, nodeBuffer) != 0) {
        fail(-807, {NoText(node)});
      } else if (node != 0) {
        std::string nodeName = nodeBuffer, nodeFile;
        MtflHandle nodeFileHandle = 0;
        MtflBlock nodeBlock{};
        FedPoint point;
        if (EaTempFile(nodeName, nodeFile, nodeFileHandle) != 0) {
          fail(-500, {nodeFile});
        } else if (int r = EaTempReadBlock(nodeFileHandle, "PNO", EaKeyField(nodeName, 4),
                                           &nodeBlock);
                   r != 0) {
          if (r != kSesReported) fail(-503, {nodeFile, nodeName, "PNO"});
          result = kSesReported;
        } else {
          if (EaBlockNode(&nodeBlock, nodeName, kEaTextNode, point, dimension) != 0) {
            fail(-334, {nodeName});
          } else {
            x = std::to_string(point.x);
            y = std::to_string(point.y);
            z = std::to_string(point.z);
            haveNode = true;
          }
          if (MtflBlockDestroy(&nodeBlock) != 1 && result == 1)
            fail(-503, {nodeFile, nodeName, "PNO"});
        }
      }
    }
  }
  if (MtflBlockDestroy(&block) != 1 && result == 1) fail(-503, {file, name, "FEA"});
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
    if (related == 0) return 1;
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
