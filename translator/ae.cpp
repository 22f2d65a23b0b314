// FED to EDIGeO driver: the run state, the stages that frame the exchange (support, geodesy,
// extent, insertion of the model subsets, closing) and the summary of the model's use. The schema
// and the reading of the FED files are stages of their own modules.
#include "translator/ae.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "session/session.h"
#include "edigeo/edigeo.h"
#include "translator/aeschema.h"
#include "translator/aestate.h"

namespace {

struct Driver {
  AeRunState state;
  bool writeFailureLogged = false;
};
Driver g;

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kLastCode = 1035;  // "ZZ"

const ParGeneral& General() { return ParTheModel().general; }

std::string Format(const char* format, double a, double b, double c) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

std::string FormatF(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// Digits after the decimal point for a factor: the integer part of its logarithm, or -1 (with
// the logarithm) when that is negative.
int Decimals(int factor, double* logarithm) {
  *logarithm = std::log10(static_cast<double>(factor));
  return *logarithm >= 0 ? static_cast<int>(*logarithm) : -1;
}

std::string TopFileName(int i) { return SesArgs().fedBase + std::to_string(i) + ".TOP"; }

int CheckTopologyFiles(int count) {
  bool missing = false;
  if (count < 0) {
    AeLogError(347);
    missing = true;
  }
  for (int i = 1; i <= count; ++i) {
    const std::string name = TopFileName(i);
    if (SesCheckFile(name.c_str()) != 0) {
      AeLogError(346, {name});
      missing = true;
    }
  }
  if (!missing) return 0;
  AeLogError(223);
  return AeFail(224, {std::to_string(count)});
}

// A VEC file counts only once the exchange is whole, so its blocks, some forty a parcel, go to
// the kernel a batch at a time; a write that fails still stops the run. Batches of kAeBatchBytes
// take a write call for some twenty blocks and leave the run's peak memory where it was.
constexpr std::size_t kAeBatchBytes = 8 * 1024;

int CreateVecSubsets(int count) {
  AeRunState& s = AeState();
  const ParGeneral& general = General();
  const char* lot = AeLot();
  s.topology.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    const std::string code = AeSubsetCode(i);
    const std::string id = "SeTOP_" + std::to_string(i);
    if (code.empty()) return AeFail(227, {id});
    EdiVecSubset subset{};
    if (!EdiCreateVecSubset(code.c_str(), id.c_str(), lot, AeIrv(), general.dimCoord, s.xyDecimals,
                            s.zDecimals, &subset))
      return AeFail(227, {code});
    MtflBatchWrites(subset.head.metafile, kAeBatchBytes);
    s.topology.push_back(subset);
  }
  if (!EdiCreateVecSubset("0S", "SeSPA_1", lot, AeIrv(), general.dimCoord, s.xyDecimals,
                          s.zDecimals, &s.spatial))
    return AeFail(227, {"0S"});
  MtflBatchWrites(s.spatial.head.metafile, kAeBatchBytes);
  return 0;
}

// A point of the extent: z only when an altitude system is used; an altitude left empty in the
// parameter file counts as 0.
EdiPoint ExtentPoint(const int (&c)[3]) {
  const bool withZ = General().altUse == 1 && c[2] != kParUnset;
  return {static_cast<double>(c[0]), static_cast<double>(c[1]),
          withZ ? static_cast<double>(c[2]) : 0.0};
}

// The builder keeps no release call of its own for a GSE that it was never handed.
void ReleaseGse(EdiGse* gse) {
  EdiFree(gse->id);
  *gse = EdiGse{};
}

int AddGse(const EdiVecSubset& subset, int structure) {
  const char* id = subset.head.id;
  AeRecord<EdiGse, ReleaseGse> gse;
  if (!EdiCreateGse(id, gse.get())) return AeFail(227, {id});
  if (!EdiSetGseStructure(structure, gse.get())) return AeFail(241, {id});
  if (!EdiAssignGseToGen(gse.get(), &AeState().gen)) return AeFail(242, {id});
  return 0;
}

// Result-log lines of one VEC subset's element counts, written before it is handed to the lot.
void ReportVecCounts(const EdiVecSubset& subset) {
  AeLogResult(1000);
  AeLogResult(701, {subset.head.name});
  AeLogResult(1000);
  const unsigned long counts[] = {subset.parCount, subset.pnoCount, subset.pfeCount,
                                  subset.feaCount, subset.lnkCount};
  for (int k = 0; k < 5; ++k) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(counts[k]));
    AeLogResult(702 + k, {text});
  }
  AeLogResult(1000);
}

void ReportCount(int number, int count, const std::string& name) {
  AeLogResult(number, {std::to_string(count), name});
}

}  // namespace

AeRunState& AeState() { return g.state; }

void AeResetState() {
  AeRunState& s = g.state;
  for (EdiVecSubset& subset : s.topology) EdiFreeVecSubset(&subset);
  EdiFreeVecSubset(&s.spatial);
  EdiFreeQalSubset(&s.qal);
  EdiFreeScdSubset(&s.scd);
  EdiFreeDicSubset(&s.dic);
  EdiFreeGenSubset(&s.gen);
  EdiFreeGeoSubset(&s.geo);
  EdiFreeLot(&s.lot);
  EdiFreeExchange(&s.exchange);
  s = AeRunState{};
}

EdiVecSubset* AeTopSubset(int i) {
  auto& topology = g.state.topology;
  if (i < 1 || i > static_cast<int>(topology.size())) return nullptr;
  return &topology[static_cast<std::size_t>(i - 1)];
}

std::string AeSubsetCode(int i) {
  if (i < 1) return "";
  if (i <= 10) return {'0', static_cast<char>('0' + i - 1)};
  const int b = i - 1;
  if (b <= 99) return std::to_string(b);
  if (b > kLastCode) return "";
  const int r = (b - 100) % 36;
  std::string code(1, kAlphabet[(b - 100) / 36]);
  code += r <= 9 ? static_cast<char>('0' + r) : kAlphabet[r - 10];
  return code;
}

const char* AeLot() { return SesArgs().lot.c_str(); }

int AeIrv() { return EdiCharsetByName("IRV"); }

int AeJeuCharset() { return EdiCharsetByName(General().jeu.c_str()); }

double AeScale(int32_t value) { return static_cast<double>(value) / General().xyFactor; }

EdiPoint AeScaledPoint(int32_t x, int32_t y, int32_t z) {
  return {AeScale(x), AeScale(y), AeScale(z)};
}

std::string AeJoin(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) {
    if (!joined.empty()) joined += '_';
    joined += part;
  }
  return joined;
}

int AeLogError(int number, const std::vector<std::string>& params) {
  return SesLogError("AE", number, params);
}

int AeLogResult(int number, const std::vector<std::string>& params) {
  return SesLogResult("AE", number, params);
}

int AeFail(int number, const std::vector<std::string>& params) {
  // After a failed write every later refusal has that one cause: it is reported once, by
  // AeWriteFailed, and the run stops.
  std::string file;
  int error = 0;
  if (MtflWriteFailure(&file, &error) == 0) AeLogError(number, params);
  return -1;
}

void AePassedOver() { ++g.state.passedOver; }

bool AeWriteFailed() {
  std::string file;
  int error = 0;
  if (MtflWriteFailure(&file, &error) == 0) return false;
  if (!g.writeFailureLogged) {
    g.writeFailureLogged = true;
    AeLogError(353, {file, SesSystemReason(error)});
  }
  return true;
}

namespace {

// The texts of the THF, checked against its character set before any file is written: a text it
// cannot hold would otherwise be found only when the exchange is closed.
int CheckThfTexts() {
  const ParGeneral& general = General();
  const struct {
    const char* keyword;
    const std::string& text;
  } texts[] = {{"AUTEUR", general.auteur}, {"DESTINA", general.destina}, {"INFO", general.info}};
  int failed = 0;
  for (const auto& t : texts) {
    if (EdiCheckT(t.text.c_str(), t.text.size(), AeIrv()) != 0) continue;
    AeLogError(357, {t.keyword, t.text});
    failed = -1;
  }
  return failed;
}

// Every file the run will write. None may be there already: a file already there is never
// overwritten.
std::vector<std::string> OutputNames(int topologyCount) {
  const SessionArgs& args = SesArgs();
  const std::string lot = AeLot();
  std::vector<std::string> names = {"EDIGEO" + args.exchangeCode + ".THF"};
  for (const char* extension : {".GEO", ".GEN", ".DIC", ".SCD", ".QAL"})
    names.push_back(lot + "SE" + extension);
  for (int i = 1; i <= topologyCount; ++i) {
    const std::string code = AeSubsetCode(i);
    if (!code.empty()) names.push_back(lot + code + ".VEC");
  }
  names.push_back(lot + "0S.VEC");
  return names;
}

int CheckOutputsAbsent(int topologyCount) {
  int failed = 0;
  for (const std::string& name : OutputNames(topologyCount)) {
    if (SesCheckFile(name.c_str()) == 0) {
      SesLogError("AR", 16, {name});
      failed = -1;
    }
  }
  return failed;
}

}  // namespace

int AeCreateSupport() {
  AeRunState& s = AeState();
  const ParGeneral& general = General();
  const SessionArgs& args = SesArgs();
  const int irv = AeIrv();
  if (CheckThfTexts() != 0 || CheckOutputsAbsent(general.nbSeTopo) != 0) return AeFail(208);
  const std::string id = AeJoin({"SUPPORT", args.exchangeCode});
  if (!EdiCreateExchange(args.exchangeCode.c_str(), id.c_str(), irv, &s.exchange))
    return AeFail(208);
  if (!EdiSetAuthor(general.auteur.c_str(), irv, &s.exchange)) return AeFail(209);
  if (!EdiSetRecipient(general.destina.c_str(), irv, &s.exchange)) return AeFail(210);
  if (!EdiSetTransmissionName(args.exchangeCode.c_str(), irv, &s.exchange)) return AeFail(211);
  if (!EdiAppendExchangeInfo(general.info.c_str(), irv, &s.exchange)) return AeFail(212);

  double logarithm = 0;
  const int dxy = Decimals(general.xyFactor, &logarithm);
  if (dxy < 0) {
    AeLogError(213);
    return AeFail(214, {FormatF(logarithm)});
  }
  int dz = 0;
  if (general.dimCoord == 3 && (dz = Decimals(general.zFactor, &logarithm)) < 0) {
    AeLogError(215);
    return AeFail(216, {FormatF(logarithm)});
  }
  s.xyDecimals = static_cast<uint16_t>(dxy);
  s.zDecimals = static_cast<uint16_t>(dz);

  const char* lot = AeLot();
  if (!EdiCreateLot(lot, lot, s.xyDecimals, s.zDecimals, &s.lot)) return AeFail(217);
  if (!EdiCreateGeoSubset("SE", kAeGeoSubsetId, lot, irv, &s.geo)) return AeFail(218);
  if (!EdiCreateGenSubset("SE", kAeGenSubsetId, lot, irv, &s.gen)) return AeFail(219);
  if (!EdiCreateDicSubset("SE", kAeDicSubsetId, lot, irv, &s.dic)) return AeFail(220);
  if (!EdiCreateScdSubset("SE", kAeScdSubsetId, lot, irv, &s.scd)) return AeFail(221);
  if (!EdiCreateQalSubset("SE", kAeQalSubsetId, lot, irv, s.xyDecimals, s.zDecimals, &s.qal))
    return AeFail(222);
  // A block an object, like the VEC files' (see CreateVecSubsets).
  MtflBatchWrites(s.qal.head.metafile, kAeBatchBytes);

  if (CheckTopologyFiles(general.nbSeTopo) != 0) return -1;
  // Registered before the first is written, so that a run that stops early, or a signal,
  // removes them.
  for (const std::string& name : OutputNames(general.nbSeTopo)) SesAddOutputFile(name);
  try {
    return CreateVecSubsets(general.nbSeTopo);
  } catch (const std::bad_alloc&) {
    return AeFail(500);
  }
}

int AeWriteGeodesy() {
  const ParGeneral& general = General();
  const int irv = AeIrv();
  const std::string id = AeJoin({"GEODESIE", AeLot()});
  AeRecord<EdiGeoDescriptor, EdiFreeGeoDescriptor> geo;
  if (!EdiCreateGeoDescriptor(id.c_str(), geo.get())) return AeFail(229, {id});
  // Every exchange of this translator is projected, whatever the parameter file's type says.
  if (!EdiSetGeoReferenceType(3, general.dimCoord, general.altUse, geo.get())) return AeFail(230);
  if (!EdiSetGeoCrsCode(general.refCode.c_str(), general.unit.c_str(), irv, geo.get()))
    return AeFail(231);
  if (general.altUse == 1 && !EdiSetGeoAltimetricCode(general.altType, general.altCode.c_str(),
                                                      general.altUnit.c_str(), irv, geo.get()))
    return AeFail(232);
  if (!EdiAssignGeoDescriptorToGeo(geo.get(), &AeState().geo)) return AeFail(233);
  return 0;
}

int AeWriteExtent() {
  AeRunState& s = AeState();
  AeExtentClear();
  for (const EdiVecSubset& subset : s.topology)
    if (AddGse(subset, 1) != 0) return -1;
  return AddGse(s.spatial, 3);
}

// The GEN, written once the lot is read: its extent covers the data written.
int AeWriteGen() {
  AeRunState& s = AeState();
  const ParGeneral& general = General();
  const std::string id = AeJoin({"EMPRISE", AeLot()});
  AeRecord<EdiDeg, EdiFreeDeg> deg;
  if (!EdiCreateDeg(id.c_str(), deg.get())) return AeFail(235, {id});
  EdiPoint min = ExtentPoint(general.cMin);
  EdiPoint max = ExtentPoint(general.cMax);
  AeWrittenExtent(min, max);
  if (!EdiSetDegMin(&min, deg.get())) {
    AeLogError(236);
    return AeFail(237, {Format("x=%f y=%f z=%f", min.x, min.y, min.z)});
  }
  if (!EdiSetDegMax(&max, deg.get())) {
    AeLogError(238);
    return AeFail(239, {Format("x=%f y=%f z=%f", max.x, max.y, max.z)});
  }
  if (!EdiAssignDegToGen(deg.get(), &s.gen)) return AeFail(240);
  if (!EdiInsertGenSubset(&s.gen, &s.lot)) return AeFail(312);
  return 0;
}

int AeInsertModelSubsets() {
  AeRunState& s = AeState();
  if (!EdiInsertGeoSubset(&s.geo, &s.lot)) return AeFail(311);
  if (!EdiInsertDicSubset(&s.dic, &s.lot)) return AeFail(313);
  if (!EdiInsertScdSubset(&s.scd, &s.lot)) return AeFail(314);
  ParModel& model = ParTheModel();
  if (model.compos.empty()) {
    AeLogError(249);
    return AeFail(707);
  }
  for (ParCompo& compo : model.compos) {
    compo.mark = 0;
    for (ParDonnee& data : compo.data) data.mark = 0;
  }
  for (ParRela& rela : model.relas) rela.mark = 0;
  return 0;
}

int AeCloseExchange() {
  AeRunState& s = AeState();
  if (!EdiInsertQalSubset(&s.qal, &s.lot)) return AeFail(340);
  // A subset with nothing in it stays listed in the GEN: it is written without blocks.
  for (EdiVecSubset& subset : s.topology) {
    ReportVecCounts(subset);
    if (!EdiInsertVecSubsetEvenEmpty(&subset, &s.lot)) return AeFail(341);
  }
  ReportVecCounts(s.spatial);
  if (!EdiInsertVecSubsetEvenEmpty(&s.spatial, &s.lot)) return AeFail(342);
  if (!EdiInsertLot(&s.lot, &s.exchange)) return AeFail(343);
  if (!EdiCloseExchange(&s.exchange)) return AeFail(344);
  if (AeWriteFailed()) return -1;
  SesTestPause("ae-written");
  SesKeepOutputFiles();
  if (AeReportCounts() != 0) return AeFail(708);
  return 0;
}

int AeReportCounts() {
  ParModel& model = ParTheModel();
  AeLogResult(1000);
  AeLogResult(1000);
  if (model.compos.empty()) return AeFail(249);
  for (const ParCompo& compo : model.compos) {
    ReportCount(709, compo.mark, compo.code);
    for (const ParDonnee& data : compo.data) ReportCount(710, data.mark, data.name);
  }
  for (const ParRela& rela : model.relas) ReportCount(711, rela.mark, rela.name);
  AeLogResult(1000);
  AeLogResult(712);
  AeLogResult(1000);
  if (model.objets.empty()) return AeFail(249);
  for (const ParObjet& objet : model.objets) ReportCount(709, objet.mark, objet.code);
  for (const ParAttri& attri : model.attris) ReportCount(713, attri.mark, attri.ident);
  for (const ParRelse& relse : model.relses) ReportCount(714, relse.mark, relse.name);
  for (const ParRelco& relco : model.relcos) ReportCount(715, relco.mark, relco.name);
  AeLogResult(1000);
  AeLogResult(1000);
  return 0;
}

int AeTranslate() {
  struct Stage {
    int (*run)();
    int code;
  };
  static const Stage kStages[] = {
      {AeCreateSupport, 201},
      {AeWriteGeodesy, 202},
      {AeWriteExtent, 203},
      {[] { return AeBuildSchema(&AeState().dic, &AeState().scd, &AeState().qal); }, 204},
      {AeInsertModelSubsets, 203},
      {[] { return AeReadFed(&AeState().spatial, &AeState().qal); }, 205},
      {AeWriteGen, 203},
      {AeCloseExchange, 206},
  };
  int result = 0;
  for (const Stage& stage : kStages) {
    int status = 0;
    try {
      status = stage.run();
    } catch (const std::bad_alloc&) {
      status = AeFail(500);
    }
    if (status != 0) {
      AeWriteFailed();
      AeLogError(stage.code);
      AeLogResult(199);
      result = -1;
      break;
    }
  }
  // An exchange without every record of the lot is kept, but the run is not a success.
  const int passedOver = AeState().passedOver;
  if (result == 0 && passedOver > 0) {
    AeLogError(358, {std::to_string(passedOver)});
    AeLogResult(358, {std::to_string(passedOver)});
    result = -1;
  }
  // A failed run leaves its exchange unclosed; the session removes its files at the end.
  AeResetState();
  g.writeFailureLogged = false;
  return result;
}
