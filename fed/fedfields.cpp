#include "fed/fedfields.h"

#include <algorithm>
#include <charconv>

namespace fedfields {

namespace {

constexpr int64_t kAny = INT32_MAX;
constexpr int64_t kAnyLow = INT32_MIN;

const FieldRule kFieldRules[] = {
    {"NOM", kNom, kSchema | kEtat, Check::kText, 0, 80},
    {"LONGUEUR", kLongueur, kSchema, Check::kInteger, 0, kAny},
    {"HAUTEUR", kHauteur, kSchema, Check::kInteger, 0, kAny},
    {"D_CREA", kDCrea, kSchema | kObjects, Check::kDate, 0, 0},
    {"D_MODIF", kDModif, kSchema | kObjects, Check::kDate, 0, 0},
    {"H_CREA", kHCrea, kSchema | kObjects, Check::kTime, 0, 0},
    {"H_MODIF", kHModif, kSchema | kObjects, Check::kTime, 0, 0},
    {"NUMERO", kNumero, kObjects, Check::kInteger, 1, kAny},
    {"NUMERO", kNumero, kEtat, Check::kInteger, 1, 32},
    {"NOM_COMPOSANT", kNomComposant, kObjects, Check::kText, 0, 8},
    {"NOM_OBJET", kNomObjet, kObjects, Check::kText, 0, 72},
    {"NOM_SCHEMA", kNomSchema, kObjects, Check::kText, 0, 80},
    {"NOM_ETAT", kNomEtat, kObjects, Check::kText, 0, 80},
    {"CO_IP_X", kCoIpX, kObjects, Check::kInteger, 1, kAny},
    {"CO_IP_Y", kCoIpY, kObjects, Check::kInteger, 1, kAny},
    {"CO_IP_Z", kCoIpZ, kObjects, Check::kInteger, kAnyLow, kAny},
    {"ORIENTATION", kOrientation, kObjects, Check::kInteger, -3600, 3600},
    {"NUMERO_OP", kNumeroOp, kRelations, Check::kInteger, 1, kAny},
    {"NUMERO_OC", kNumeroOc, kRelations, Check::kInteger, 1, kAny},
    {"NOM_RELATION", kNomRelation, kRelations, Check::kText, 0, 8},
    {"NOM_GRAPHE", kNomRelation, kRelations, Check::kText, 0, 8},
    {"VALEUR", kNomRelation, kRelations, Check::kText, 0, 8},
};

const ReprRule kReprRules[] = {
    {"LABEL", kLabel, kAllTypes, Check::kText, 0, 8},
    {"NBC", kNbc, kAllTypes, Check::kInteger, 1, 80},
    {"TEXTE", kTexte, kAllTypes, Check::kFedText, 0, 80},
    {"ORIENTATION", kReprOrientation, kAllTypes & ~kTextTypes, Check::kInteger, -3600, 3600},
    {"TAILLE_CAR", kTailleCar, kAllTypes & ~kTextTypes, Check::kInteger, 0, 15},
    {"OUTIL_TRAIT", kOutilTrait, kAllTypes & ~kTextTypes, Check::kInteger, 1, 64},
    {"CHAMP_TEXTE", kChampTexte, Bit(kFedReprCT), Check::kInteger, 1, 8},
    {"CO_X", kCoX, kPlaced, Check::kInteger, 0, kAny},
    {"CO_Y", kCoY, kPlaced, Check::kInteger, 0, kAny},
    {"CO_Z", kCoZ, kPlaced, Check::kInteger, kAnyLow, kAny},
    {"SECTION", kSection, kOnSegment, Check::kInteger, 1, 100},
    {"SEGMENT", kSegment, kOnSegment, Check::kInteger, 1, 8000},
    {"CO_VD_X", kCoVdX, kWithVector, Check::kInteger, 1, kAny},
    {"CO_VD_Y", kCoVdY, kWithVector, Check::kInteger, 1, kAny},
    {"CO_VA_X", kCoVaX, kWithVector, Check::kInteger, 1, kAny},
    {"CO_VA_Y", kCoVaY, kWithVector, Check::kInteger, 1, kAny},
};

bool AllDigits(std::string_view value) {
  return value.find_first_not_of("0123456789") == std::string_view::npos;
}

int Digits(std::string_view value) {
  int n = 0;
  for (char c : value) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

const FieldRule* FindField(std::string_view keyword, int code) {
  for (const FieldRule& rule : kFieldRules) {
    if (rule.keyword == keyword && (rule.codes & CodeBit(code)) != 0) return &rule;
  }
  return nullptr;
}

const ReprRule* FindReprField(std::string_view keyword) {
  for (const ReprRule& rule : kReprRules) {
    if (rule.keyword == keyword) return &rule;
  }
  return nullptr;
}

bool TextFits(std::string_view value, int64_t longest) {
  return static_cast<int64_t>(value.size()) <= longest &&
         value.find_first_of(",;\r\n") == std::string_view::npos;
}

bool FedTextFits(std::string_view value, int64_t longest) {
  // What the reader takes into a text: wider than the text class, for it also gives back the
  // capitals with accents and the other letters from 192 up. An empty field is read as no text
  // at all, and any other byte makes the record unreadable.
  auto readable = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b <= 0x7E && b != ',' && b != ';' && b != '@') ||
           (b >= 0xC0 && b != 0xD7 && b != 0xF7);
  };
  if (value.empty() || static_cast<int64_t>(value.size()) > longest) return false;
  return std::all_of(value.begin(), value.end(), readable);
}

bool ParseInteger(std::string_view value, int64_t low, int64_t high, int32_t& result) {
  size_t i = value.find_first_not_of(" \t");
  if (i == std::string_view::npos) return false;
  const char* begin = value.data() + i;
  const char* end = value.data() + value.size();
  if (*begin == '+') ++begin;
  int64_t number = 0;
  auto [stop, error] = std::from_chars(begin, end, number);
  if (error != std::errc{} || stop == begin) return false;
  for (; stop != end; ++stop) {
    if (*stop != ' ' && *stop != '\t') return false;
  }
  if (number < low || number > high) return false;
  result = static_cast<int32_t>(number);
  return true;
}

bool ParseDate(std::string_view value, Date& date) {
  if ((value.size() != 8 && value.size() != 6) || !AllDigits(value)) return false;
  Date d{Digits(value.substr(0, 2)), Digits(value.substr(2, 2)), Digits(value.substr(4))};
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > kDays[d.month - 1]) return false;
  // The year is written without leading zeros and read back with exactly two or four digits.
  if (!(d.year >= 10 && d.year <= 99) && !(d.year >= 1000 && d.year <= 9999)) return false;
  date = d;
  return true;
}

bool ParseTime(std::string_view value, Time& time) {
  if (value.size() != 6 || !AllDigits(value)) return false;
  Time t{Digits(value.substr(0, 2)), Digits(value.substr(2, 2)), Digits(value.substr(4, 2))};
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return false;
  time = t;
  return true;
}

}  // namespace fedfields
