// Metafile reading with the reports of the EDIGeO to FED reading stages.
#include "translator/eareader.h"

#include <charconv>
#include <cstring>
#include <string>

#include "edigeo/edigeo.h"
#include "session/session.h"
#include "translator/eafile.h"
#include "translator/eastate.h"

EaBlock::~EaBlock() {
  if (block.type != 0) MtflBlockDestroy(&block);
}

std::string_view EaBlock::TypeName() const { return EdiBlockTypeName(type); }

EaReader::~EaReader() {
  if (handle_ != 0) EaFileClose(handle_);
}

int EaReader::Open() {
  if (EaFileOpen(name_, kEaOpenRead, &handle_, &charset_) == 0) return 0;
  handle_ = 0;
  return EaReportOpenFailure(name_);
}

int EaReader::Next(EaBlock* b) {
  if (EaNextBlock(handle_, &b->block, &b->type, &b->id, &b->fieldCount) == 0) {
    b->number = ++blocksRead_;
    return 0;
  }
  return EaReportReadFailure(name_);
}

int EaReader::Release(EaBlock* b) {
  if (MtflBlockDestroy(&b->block) == 1) return 0;
  SesReportError(-503, {name_, b->id, std::string(b->TypeName())});
  return kSesReported;
}

int EaReader::Rewind() {
  blocksRead_ = 0;
  if (MtflRewind(handle_) == 1) return 0;
  return EaReportReadFailure(name_);
}

int EaReader::Close(int result) {
  const MtflHandle handle = handle_;
  handle_ = 0;
  if (handle == 0 || EaFileClose(handle) == 0) return result;
  SesReportError(-504, {name_});
  return kSesReported;
}

int EaReader::Field(const EaBlock& b, unsigned long i, std::string* value, int* charset) {
  std::string name;
  std::size_t length = 0;
  char format = 0;
  int fieldCharset = 0;
  if (i >= 1 && i <= b.fieldCount &&
      EaGetField(&b.block, i, &name, value, &length, &format, &fieldCharset) == 0) {
    if (charset != nullptr) *charset = fieldCharset != 0 ? fieldCharset : charset_;
    return 0;
  }
  SesReportError(-505, {name_, b.id, std::string(b.TypeName())});
  return kSesReported;
}

int EaReader::Number(const EaBlock& b, unsigned long i, long* value) {
  std::string text;
  if (int r = Field(b, i, &text); r != 0) return r;
  *value = EaDecimal(text);
  return 0;
}

namespace {

// Who gave the run the name of a metafile it reads: the command line for the exchange's THF, the
// THF for the lot's files; empty for the run's own temporary files.
std::string NamerOf(const std::string& name) {
  const SessionArgs& a = SesArgs();
  const std::string thf = "EDIGEO" + a.exchangeCode + ".THF";
  if (name == thf) return "-e " + a.exchangeDir + a.exchangeCode;
  const EaState& s = EaTheState();
  for (const EaLotFile& file : s.lotFiles)
    if (file.fileName == name) return thf;
  for (const EaVecFile& file : s.vecFiles)
    if (file.fileName == name) return thf;
  return "";
}

// The metafile layer's account of a refusal, which its log gives in full.
std::string LayerReason(const MtflReadStop& stop) {
  return stop.reason.empty() ? "la lecture n'en dit pas le motif" : stop.reason;
}

int ReportStop(const std::string& name, int fallback) {
  MtflReadStop stop;
  if (MtflLastReadStop(&stop) == 0 || stop.file != name) {
    SesReportError(fallback, {name});
    return kSesReported;
  }
  const std::string namer = NamerOf(name);
  const std::string line = std::to_string(stop.line);
  const std::string reason = SesSystemReason(stop.error);
  if (stop.line == 0 && stop.error == 0)
    SesReportError(fallback, {name});
  else if (stop.line == 0 && namer.empty())
    SesReportError(-381, {name, reason});
  else if (stop.line == 0)
    SesReportError(-380, {name, namer, reason});
  else if (!stop.bomName.empty() && !namer.empty())
    SesReportError(-382, {name, namer, line, stop.bomName});
  else if (stop.error != 0)
    SesReportError(-385, {name, line, reason});
  else if (stop.atEnd)
    SesReportError(-384, {name, line});
  else
    SesReportError(-383,
                   {name, line, LayerReason(stop), SesArgs().exchangeCode + "_echange.err.mtfl"});
  return kSesReported;
}

}  // namespace

int EaReportOpenFailure(const std::string& name) { return ReportStop(name, -500); }

std::string EaReadStopReason(const std::string& name) {
  MtflReadStop stop;
  if (MtflLastReadStop(&stop) == 0 || stop.file != name) return "illisible";
  const std::string line = std::to_string(stop.line);
  if (stop.line == 0 && stop.error != 0) return SesSystemReason(stop.error);
  if (stop.line == 0) return "illisible";
  if (!stop.bomName.empty())
    return "ligne " + line + ", son enregistrement BOM nomme un autre fichier, <" + stop.bomName +
           ">";
  if (stop.error != 0) return "ligne " + line + ", " + SesSystemReason(stop.error);
  if (stop.atEnd) return "il s'arr\xEAte ligne " + line + " avant son enregistrement EOM";
  return "ligne " + line + ", " + LayerReason(stop);
}
int EaReportReadFailure(const std::string& name) { return ReportStop(name, -501); }

long EaDecimal(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void EaNoteCount(std::string_view file, std::string_view id, std::string_view type,
                 std::string_view counter, long announced, long found) {
  SesLogError("NT", 41,
              {std::string(file), std::string(id), std::string(type), std::string(counter),
               std::to_string(announced), std::to_string(found)});
}

void EaNoteDuplicate(std::string_view file, const EaBlock& later) {
  SesLogError(
      "NT", 42,
      {std::string(file), later.id, std::string(later.TypeName()), std::to_string(later.number)});
}
