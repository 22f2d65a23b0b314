// Character sets and reference-system codes accepted in the GENERAL section. These lists are
// this check's own: they differ from the code lists of the EDIGeO library.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "session/parcheck.h"

namespace {

using namespace std::string_view_literals;

// Only the first three character sets are accepted for JEU.
constexpr std::array kCharsets{"IRV"sv,    "646-FRANCE"sv, "8859-1"sv, "8859-2"sv,
                               "8859-3"sv, "8859-4"sv,     "8859-5"sv, "8859-6"sv,
                               "8859-7"sv, "8859-8"sv,     "8859-9"sv, "JEC"sv};
constexpr size_t kAcceptedCharsets = 3;

constexpr std::array kGeographic{"NTFG"sv,      "NTFP"sv,      "ED50G"sv,     "WGS72G"sv,
                                 "WGS84G"sv,    "REUN47GEO"sv, "MART38GEO"sv, "GUAD48GEO"sv,
                                 "CGS67GEO"sv,  "MAYO50GEO"sv, "STPM50GEO"sv};

constexpr std::array kProjected{
    "LAMB1"sv,        "LAMB2"sv,        "LAMB3"sv,        "LAMB4"sv,        "LAMBE"sv,
    "LAMB1C"sv,       "LAMB2C"sv,       "LAMB3C"sv,       "LAMB4C"sv,       "LAMBGC"sv,
    "UTM30"sv,        "UTM31"sv,        "UTM32"sv,        "UTM30W72"sv,     "UTM31W72"sv,
    "UTM32W72"sv,     "UTM30W84"sv,     "UTM31W84"sv,     "UTM32W84"sv,     "REUN47GAUSSL"sv,
    "MART38UTM20"sv,  "GUAD48UTM20"sv,  "CGS67UTM21"sv,   "CGS67UTM22"sv,   "MAYO50UTM38S"sv,
    "STPM50UTM21"sv,  "AMST63UTM43S"sv, "BASSASMD"sv,     "CLIP57UTM12"sv,  "CROZ63UTM39S"sv,
    "EUROPA54MD"sv,   "GLOR77MD"sv,     "KERG62UTM42S"sv, "LIFOU53WAC"sv,   "MARE53WAC"sv,
    "MDX"sv,          "NC51UTM58S"sv,   "NC72WAC"sv,      "NOVA53MD"sv,     "STEREOSX"sv,
    "STPL69UTM43S"sv, "TAHAAUTM05S"sv,  "TAHI51UTM06S"sv, "TERA50STEREO"sv, "TROM56MD"sv,
    "UTM01SW72"sv,    "WACX"sv};

constexpr std::array kCartesian{"NTF"sv,    "ED50"sv,   "WGS72"sv, "WGS84"sv, "REUN47"sv,
                                "MART38"sv, "GUAD48"sv, "CGS67"sv, "MAYO50"sv, "STPM50"sv};

// The first 26 projected codes without LAMBGC.
constexpr std::array kProjected3d{
    "LAMB1"sv,       "LAMB2"sv,       "LAMB3"sv,      "LAMB4"sv,       "LAMBE"sv,
    "LAMB1C"sv,      "LAMB2C"sv,      "LAMB3C"sv,     "LAMB4C"sv,      "UTM30"sv,
    "UTM31"sv,       "UTM32"sv,       "UTM30W72"sv,   "UTM31W72"sv,    "UTM32W72"sv,
    "UTM30W84"sv,    "UTM31W84"sv,    "UTM32W84"sv,   "REUN47GAUSSL"sv, "MART38UTM20"sv,
    "GUAD48UTM20"sv, "CGS67UTM21"sv,  "CGS67UTM22"sv, "MAYO50UTM38S"sv, "STPM50UTM21"sv};

constexpr std::array kAltimetric{
    "BOURD"sv,  "NGF84"sv,  "IGN69"sv,    "NGC48"sv,    "IGN78C"sv,   "REUN58"sv,   "REUN89"sv,
    "MART55"sv, "MART58"sv, "MART87"sv,   "GUAD51"sv,   "GUAD88"sv,   "GUAD88LS"sv, "GUAD88MG"sv,
    "GUAD88SM"sv, "GUAD88SB"sv, "GUYA42"sv, "GUYA77"sv, "MAYO50"sv,   "MAYO79"sv,   "STPM50"sv};

static_assert(kGeographic.size() == 11 && kProjected.size() == 47 && kCartesian.size() == 10 &&
              kProjected3d.size() == 25 && kAltimetric.size() == 21);

bool In(std::span<const std::string_view> table, std::string_view code) {
  return std::find(table.begin(), table.end(), code) != table.end();
}

}  // namespace

bool ParIsAcceptedCharset(std::string_view jeu) {
  return In(std::span(kCharsets).first(kAcceptedCharsets), jeu);
}
bool ParIsGeographicCode(std::string_view code) { return In(kGeographic, code); }
bool ParIsProjectedCode(std::string_view code) { return In(kProjected, code); }
bool ParIsCartesianCode(std::string_view code) { return In(kCartesian, code); }
bool ParIsGeographic3dCode(std::string_view code) { return In(kGeographic, code); }
bool ParIsProjected3dCode(std::string_view code) { return In(kProjected3d, code); }
bool ParIsAltimetricCode(std::string_view code) { return In(kAltimetric, code); }
