// The lot's GEO and QAL files in the EDIGeO to FED direction. The FED takes nothing from them,
// but every object's quality link names a block of the QAL and the GEO says where the lot lies:
// an exchange that lost either is not whole, and the user is told before trusting it.
#include <string>

#include "edigeo/edigeo.h"
#include "session/session.h"
#include "translator/eadesc.h"
#include "translator/eafile.h"
#include "translator/eareader.h"
#include "translator/eastate.h"

namespace {

// Reads the metafile through, every block whole, to its EOM; false when it cannot.
bool ReadsThrough(const std::string& name) {
  MtflHandle metafile = 0;
  int charset = 0;
  if (EaFileOpen(name, kEaOpenRead, &metafile, &charset) != 0) return false;
  bool whole = true;
  while (whole && MtflAtEnd(metafile) == 0) {
    MtflBlock block{};
    int type = 0;
    std::string id;
    unsigned long fields = 0;
    whole = EaNextBlock(metafile, &block, &type, &id, &fields) == 0;
    if (whole) MtflBlockDestroy(&block);
  }
  return EaFileClose(metafile) == 0 && whole;
}

}  // namespace

int EaCheckSideFiles() {
  const std::string thf = "EDIGEO" + SesArgs().exchangeCode + ".THF";
  for (const EaSubset subset : {EaSubsetGeo, EaSubsetQal}) {
    const std::string& name = EaTheState().lotFiles[subset].fileName;
    if (!name.empty() && !ReadsThrough(name))
      SesLogError("NT", 46, {name, thf, EaReadStopReason(name)});
  }
  return 0;
}
