// The constant tables of the code lists.
#include "edigeo/edicodetab.h"

#include <array>

namespace {

using namespace std::string_view_literals;

// Every reference-system code once, with what it stands for. The exchange library's check
// accepts any code marked Exchange, whatever the kind asked; the translation parameters ask for
// a kind, and know a few codes (the overseas geodetic systems, the newer levellings) that the
// library does not.
constexpr unsigned Exchange = EdiCrsExchange;
constexpr unsigned Geodetic = EdiCrsGeodetic;
constexpr unsigned Geographic = EdiCrsGeographic;
constexpr unsigned Projected = EdiCrsProjected;
constexpr unsigned Projected3d = EdiCrsProjected3d;
constexpr unsigned Altimetric = EdiCrsAltimetric;

constexpr EdiCrsCode CrsCodes[] = {
    {"NTF"sv, Exchange | Geodetic},
    {"ED50"sv, Exchange | Geodetic},
    {"WGS72"sv, Exchange | Geodetic},
    {"WGS84"sv, Exchange | Geodetic},
    {"REUN47"sv, Geodetic},
    {"MART38"sv, Geodetic},
    {"GUAD48"sv, Geodetic},
    {"CGS67"sv, Geodetic},
    {"MAYO50"sv, Exchange | Geodetic | Altimetric},
    {"STPM50"sv, Exchange | Geodetic | Altimetric},
    {"NTFG"sv, Exchange | Geographic},
    {"NTFP"sv, Exchange | Geographic},
    {"ED50G"sv, Exchange | Geographic},
    {"WGS72G"sv, Exchange | Geographic},
    {"WGS84G"sv, Exchange | Geographic},
    {"REUN47GEO"sv, Exchange | Geographic},
    {"MART38GEO"sv, Exchange | Geographic},
    {"GUAD48GEO"sv, Exchange | Geographic},
    {"CGS67GEO"sv, Exchange | Geographic},
    {"MAYO50GEO"sv, Exchange | Geographic},
    {"STPM50GEO"sv, Exchange | Geographic},
    {"LAMB1"sv, Exchange | Projected | Projected3d},
    {"LAMB2"sv, Exchange | Projected | Projected3d},
    {"LAMB3"sv, Exchange | Projected | Projected3d},
    {"LAMB4"sv, Exchange | Projected | Projected3d},
    {"LAMBE"sv, Exchange | Projected | Projected3d},
    {"LAMB1C"sv, Exchange | Projected | Projected3d},
    {"LAMB2C"sv, Exchange | Projected | Projected3d},
    {"LAMB3C"sv, Exchange | Projected | Projected3d},
    {"LAMB4C"sv, Exchange | Projected | Projected3d},
    {"LAMBGC"sv, Exchange | Projected},
    // The projection of the cadastre's sheets today.
    {"LAMB93"sv, Exchange | Projected | Projected3d},
    {"UTM30"sv, Exchange | Projected | Projected3d},
    {"UTM31"sv, Exchange | Projected | Projected3d},
    {"UTM32"sv, Exchange | Projected | Projected3d},
    {"UTM30W72"sv, Exchange | Projected | Projected3d},
    {"UTM31W72"sv, Exchange | Projected | Projected3d},
    {"UTM32W72"sv, Exchange | Projected | Projected3d},
    {"UTM30W84"sv, Exchange | Projected | Projected3d},
    {"UTM31W84"sv, Exchange | Projected | Projected3d},
    {"UTM32W84"sv, Exchange | Projected | Projected3d},
    {"REUN47GAUSSL"sv, Exchange | Projected | Projected3d},
    {"MART38UTM20"sv, Exchange | Projected | Projected3d},
    {"GUAD48UTM20"sv, Exchange | Projected | Projected3d},
    {"CGS67UTM21"sv, Exchange | Projected | Projected3d},
    {"CGS67UTM22"sv, Exchange | Projected | Projected3d},
    {"MAYO50UTM38S"sv, Exchange | Projected | Projected3d},
    {"STPM50UTM21"sv, Exchange | Projected | Projected3d},
    {"AMST63UTM43S"sv, Exchange | Projected},
    {"BASSASMD"sv, Exchange | Projected},
    {"CLIP57UTM12"sv, Exchange | Projected},
    {"CROZ63UTM39S"sv, Exchange | Projected},
    {"EUROPA54MD"sv, Exchange | Projected},
    {"GLOR77MD"sv, Exchange | Projected},
    {"KERG62UTM42S"sv, Exchange | Projected},
    {"LIFOU53WAC"sv, Exchange | Projected},
    {"MARE53WAC"sv, Exchange | Projected},
    {"MDX"sv, Exchange | Projected},
    {"NC51UTM58S"sv, Exchange | Projected},
    {"NC72WAC"sv, Exchange | Projected},
    {"NOVA53MD"sv, Exchange | Projected},
    {"STEREOSX"sv, Exchange | Projected},
    {"STPL69UTM43S"sv, Exchange | Projected},
    {"TAHAAUTM05S"sv, Exchange | Projected},
    {"TAHI51UTM06S"sv, Exchange | Projected},
    {"TERA50STEREO"sv, Exchange | Projected},
    {"TROM56MD"sv, Exchange | Projected},
    {"UTM01SW72"sv, Exchange | Projected},
    {"WACX"sv, Exchange | Projected},
    {"BOURD"sv, Exchange | Altimetric},
    {"NGF84"sv, Exchange | Altimetric},
    {"IGN69"sv, Exchange | Altimetric},
    {"NGC48"sv, Exchange | Altimetric},
    {"IGN78C"sv, Exchange | Altimetric},
    {"REUN58"sv, Exchange | Altimetric},
    {"REUN89"sv, Altimetric},
    {"MART55"sv, Altimetric},
    {"MART58"sv, Exchange | Altimetric},
    {"MART87"sv, Altimetric},
    {"GUAD51"sv, Exchange | Altimetric},
    {"GUAD88"sv, Altimetric},
    {"GUAD88LS"sv, Altimetric},
    {"GUAD88MG"sv, Altimetric},
    {"GUAD88SM"sv, Altimetric},
    {"GUAD88SB"sv, Altimetric},
    {"GUYA42"sv, Exchange | Altimetric},
    {"GUYA77"sv, Altimetric},
    {"MAYO79"sv, Exchange | Altimetric},
};

constexpr bool CodesFit() {
  for (const EdiCrsCode& row : CrsCodes)
    if (row.code.empty() || row.code.size() > EdiCrsCodeMaxLength) return false;
  return true;
}

constexpr std::size_t CountOf(unsigned kinds) {
  std::size_t count = 0;
  for (const EdiCrsCode& row : CrsCodes) count += (row.kinds & kinds) == kinds;
  return count;
}

static_assert(CodesFit());
static_assert(CountOf(Geodetic) == 10 && CountOf(Geographic) == 11 && CountOf(Projected) == 48 &&
              CountOf(Projected3d) == 26 && CountOf(Altimetric) == 21 && CountOf(Exchange) == 75);

constexpr std::array UnitPrefixes{
    "E"sv, "P"sv, "T"sv, "G"sv, "M"sv, "k"sv, "h"sv, "da"sv,
    "d"sv, "c"sv, "m"sv, "u"sv, "n"sv, "p"sv, "f"sv, "a"sv,
};

// The apostrophe and the double quote are the minute and the second of arc.
constexpr std::array UnitSymbols{
    "m"sv, "kg"sv, "s"sv,   "A"sv,  "K"sv,  "mol"sv, "cd"sv,  "rad"sv, "sr"sv,  "Hz"sv,
    "N"sv, "Pa"sv, "J"sv,   "W"sv,  "C"sv,  "V"sv,   "F"sv,   "Ohm"sv, "S"sv,   "Wb"sv,
    "T"sv, "H"sv,  "Cel"sv, "lm"sv, "lx"sv, "Bq"sv,  "Gy"sv,  "Sv"sv,  "gon"sv, "deg"sv,
    "'"sv, "\""sv, "l"sv,   "L"sv,  "a"sv,  "ha"sv,  "min"sv, "h"sv,   "d"sv,   "a"sv,
    "g"sv, "t"sv,  "bar"sv, "P"sv,  "St"sv, "eV"sv,  "u"sv,   "AU"sv,  "pc"sv,
};

struct JecCapital {
  char first;
  std::string_view seconds;
};

constexpr std::array JecCapitals{
    JecCapital{'A', "AEIOUaeiou"},
    JecCapital{'B', " ACEILNORSUYZacegilnorsuyz"},
    JecCapital{'C', "ACEGHIJOSUWYaceghijosuwy"},
    JecCapital{'D', "AINOUainou"},
    JecCapital{'E', " AEIOUaeiou"},
    JecCapital{'F', " AGUagu"},
    JecCapital{'G', " CEGIZcegz"},
    JecCapital{'H', " AEIOUYaeiouy"},
    JecCapital{'J', " AUau"},
    JecCapital{'K', " CGKLNRSTcklnrst"},
    JecCapital{'M', " OUou"},
    JecCapital{'N', " AEIUaeiu"},
    JecCapital{'O', " CDELNRSTZcdelnrstz"},
};

}  // namespace

std::span<const EdiCrsCode> EdiCrsCodes() { return CrsCodes; }

std::span<const std::string_view> EdiUnitPrefixes() { return UnitPrefixes; }

std::span<const std::string_view> EdiUnitSymbols() { return UnitSymbols; }

std::string_view EdiJecCapitalPairs(char first) {
  for (const JecCapital& capital : JecCapitals)
    if (capital.first == first) return capital.seconds;
  return {};
}
