// The constant tables of the code lists.
#include "edigeo/edicodetab.h"

#include <array>

namespace {

using namespace std::string_view_literals;

constexpr std::array CrsList1{"NTF"sv, "ED50"sv, "WGS72"sv, "WGS84"sv};

constexpr std::array CrsList2{"NTFG"sv, "NTFP"sv, "ED50G"sv, "WGS72G"sv, "WGS84G"sv};

constexpr std::array CrsList3{
  "LAMB1"sv,    "LAMB2"sv,    "LAMB3"sv,    "LAMB4"sv,    "LAMBE"sv,
  "UTM30"sv,    "UTM31"sv,    "UTM32"sv,    "UTM30W72"sv, "UTM31W72"sv,
  "UTM32W72"sv, "UTM30W84"sv, "UTM31W84"sv, "UTM32W84"sv,
};

constexpr std::array CrsList4{
  "NTFG"sv,      "NTFP"sv,      "ED50G"sv,     "WGS72G"sv,   "WGS84G"sv,    "REUN47GEO"sv,
  "MART38GEO"sv, "GUAD48GEO"sv, "CGS67GEO"sv,  "MAYO50GEO"sv, "STPM50GEO"sv,
};

constexpr std::array CrsList5{
  "LAMB1"sv,        "LAMB2"sv,        "LAMB3"sv,       "LAMB4"sv,        "LAMBE"sv,
  "LAMB1C"sv,       "LAMB2C"sv,       "LAMB3C"sv,      "LAMB4C"sv,       "LAMBGC"sv,
  "UTM30"sv,        "UTM31"sv,        "UTM32"sv,       "UTM30W72"sv,     "UTM31W72"sv,
  "UTM32W72"sv,     "UTM30W84"sv,     "UTM31W84"sv,    "UTM32W84"sv,     "REUN47GAUSSL"sv,
  "MART38UTM20"sv,  "GUAD48UTM20"sv,  "CGS67UTM21"sv,  "CGS67UTM22"sv,   "MAYO50UTM38S"sv,
  "STPM50UTM21"sv,  "AMST63UTM43S"sv, "BASSASMD"sv,    "CLIP57UTM12"sv,  "CROZ63UTM39S"sv,
  "EUROPA54MD"sv,   "GLOR77MD"sv,     "KERG62UTM42S"sv, "LIFOU53WAC"sv,  "MARE53WAC"sv,
  "MDX"sv,          "NC51UTM58S"sv,   "NC72WAC"sv,     "NOVA53MD"sv,     "STEREOSX"sv,
  "STPL69UTM43S"sv, "TAHAAUTM05S"sv,  "TAHI51UTM06S"sv, "TERA50STEREO"sv, "TROM56MD"sv,
  "UTM01SW72"sv,    "WACX"sv,
};

constexpr std::array CrsList6{
  "BOURD"sv,  "NGF84"sv,  "IGN69"sv,  "NGC48"sv, "IGN78C"sv, "REUN58"sv,
  "MART58"sv, "GUAD51"sv, "GUYA42"sv, "MAYO50"sv, "MAYO79"sv, "STPM50"sv,
};

const std::array<std::span<const std::string_view>, 6> CrsLists{
  std::span<const std::string_view>(CrsList1), std::span<const std::string_view>(CrsList2),
  std::span<const std::string_view>(CrsList3), std::span<const std::string_view>(CrsList4),
  std::span<const std::string_view>(CrsList5), std::span<const std::string_view>(CrsList6),
};

constexpr std::array UnitPrefixes{
  "E"sv, "P"sv, "T"sv, "G"sv, "M"sv, "k"sv, "h"sv, "da"sv,
  "d"sv, "c"sv, "m"sv, "u"sv, "n"sv, "p"sv, "f"sv, "a"sv,
};

// The apostrophe and the double quote are the minute and the second of arc.
constexpr std::array UnitSymbols{
  "m"sv,   "kg"sv,  "s"sv,  "A"sv,  "K"sv,   "mol"sv, "cd"sv,  "rad"sv, "sr"sv, "Hz"sv,
  "N"sv,   "Pa"sv,  "J"sv,  "W"sv,  "C"sv,   "V"sv,   "F"sv,   "Ohm"sv, "S"sv,  "Wb"sv,
  "T"sv,   "H"sv,   "Cel"sv, "lm"sv, "lx"sv, "Bq"sv,  "Gy"sv,  "Sv"sv,  "gon"sv, "deg"sv,
  "'"sv,   "\""sv,  "l"sv,  "L"sv,  "a"sv,   "ha"sv,  "min"sv, "h"sv,   "d"sv,  "a"sv,
  "g"sv,   "t"sv,   "bar"sv, "P"sv, "St"sv,  "eV"sv,  "u"sv,   "AU"sv,  "pc"sv,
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

} // namespace

std::span<const std::span<const std::string_view>> EdiCrsCodeLists()
{
  return CrsLists;
}

std::span<const std::string_view> EdiUnitPrefixes()
{
  return UnitPrefixes;
}

std::span<const std::string_view> EdiUnitSymbols()
{
  return UnitSymbols;
}

std::string_view EdiJecCapitalPairs(char first)
{
  for (const JecCapital& capital : JecCapitals)
    if (capital.first == first)
      return capital.seconds;
  return {};
}
