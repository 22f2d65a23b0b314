// The run state of the FED to EDIGeO direction, shared by its stages: the exchange, its lot, the
// model subsets, the topology VEC subsets (found by their 1-based index) and the spatial subset,
// plus the helpers every stage uses to name, scale and report. The state is created by the first
// stage and lives until the run ends; nothing here reads a FED file or logs a stage's failure
// code (the driver does).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "edigeo/edigeo.h"

// Identifiers of the lot's model subsets, named by every reference to their descriptors.
inline constexpr const char* kAeGeoSubsetId = "SeGO";
inline constexpr const char* kAeGenSubsetId = "SeGN";
inline constexpr const char* kAeDicSubsetId = "SeNM";
inline constexpr const char* kAeScdSubsetId = "SeSD";
inline constexpr const char* kAeQalSubsetId = "SeQL";

struct AeRunState {
  EdiExchange exchange{};
  EdiLot lot{};
  EdiGeoSubset geo{};
  EdiGenSubset gen{};
  EdiDicSubset dic{};
  EdiScdSubset scd{};
  EdiQalSubset qal{};
  std::vector<EdiVecSubset> topology;  // topology set i at index i - 1
  EdiVecSubset spatial{};
  uint16_t xyDecimals = 0;
  uint16_t zDecimals = 0;
  int passedOver = 0;  // records and objects left out of the exchange, each reported
};

AeRunState& AeState();
// Releases whatever the builder still holds of the state and starts it afresh.
void AeResetState();

// The i-th topology subset (1 to NB_SE_TOPO), null when there is none.
EdiVecSubset* AeTopSubset(int i);
// The two-character name of topology subset i: "00" to "09", "10" to "99", then "A0" to "ZZ";
// empty past the last code.
std::string AeSubsetCode(int i);
// The lot's name, which is also its identifier in every reference.
const char* AeLot();

// Every point the run writes is added through AeAddPoint (EdiAddElementPoint's result), which
// measures the data; AeWrittenExtent then widens the parameter file's extent, given in min and
// max, to cover them, with "AE" 742 when it had to. AeExtentClear starts a run.
void AeExtentClear();
int AeAddPoint(const EdiPoint& point, EdiElement* element);
void AeWrittenExtent(EdiPoint& min, EdiPoint& max);

// Charset numbers: IRV, and the one named by the parameter file's JEU value.
int AeIrv();
int AeJeuCharset();

// A FED coordinate divided by the FMULT factor for x and y (used for x, y and z alike).
double AeScale(int32_t value);
EdiPoint AeScaledPoint(int32_t x, int32_t y, int32_t z);

// Parts joined with "_", as every identifier of this direction is formed.
std::string AeJoin(std::initializer_list<std::string_view> parts);

// A builder record released when it leaves scope. Once the builder has taken it over (assigned
// or inserted) the record is empty and the release does nothing.
template <typename T, void (*Release)(T*)>
struct AeRecord {
  T value{};
  AeRecord() = default;
  AeRecord(const AeRecord&) = delete;
  AeRecord& operator=(const AeRecord&) = delete;
  ~AeRecord() { Release(&value); }
  T* operator->() { return &value; }
  T* get() { return &value; }
};

// "AE" messages. AeFail logs to the error log and returns -1, so a step can end with it.
int AeLogError(int number, const std::vector<std::string>& params = {});
int AeLogResult(int number, const std::vector<std::string>& params = {});
int AeFail(int number, const std::vector<std::string>& params = {});

// Counts a record or object left out of the exchange (reported by the caller).
void AePassedOver();
// True once a file of the exchange could not be written: the first call logs "AE" 353 with the
// file and the system's reason; the run stops.
bool AeWriteFailed();

// The stages in the order AeTranslate runs them; each returns 0 or nonzero after logging its
// own message. AeBuildSchema lives in translator/aeschema.h.
int AeCreateSupport();
int AeWriteGeodesy();
int AeWriteExtent();
int AeInsertModelSubsets();
int AeReadFed(EdiVecSubset* spatial, EdiQalSubset* qal);
// The GEN, once the lot is read, so that its extent covers what was written.
int AeWriteGen();
int AeCloseExchange();
