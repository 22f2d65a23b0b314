// Shared subset steps. A block is always destroyed once constructed, also after a failure, so
// that a refused field never leaks what the block already holds.
#include "edigeo/edisubset.h"

#include <cstring>

#include "edigeo/edicheck.h"
#include "edigeo/edimsg.h"
#include "edigeo/edisyntax.h"

EdiSubsetStep EdiCheckSubsetArgs(const char* name, const char* id, const char* lotName,
                                 int charset) {
  if (!EdiHasExchange()) return EdiSubsetNoExchange;
  if (!EdiCheckName(name, 2)) return EdiSubsetBadName;
  if (!EdiCheckIdentifier(id)) return EdiSubsetBadId;
  if (!EdiCharsetIsValid(charset)) return EdiSubsetBadCharset;
  if (!EdiCheckName(lotName, 6)) return EdiSubsetBadLotName;
  return EdiSubsetDone;
}

EdiSubsetStep EdiMakeSubsetFile(const char* name, const char* lotName, const char* extension,
                                int charset, bool open, MtflHandle* metafile,
                                std::string* fileName) {
  *fileName = std::string(lotName) + name + "." + extension;
  *metafile = MtflCreate(fileName->c_str());
  if (*metafile == 0) return EdiSubsetNoMetafile;
  EdiSubsetStep step = EdiSubsetDone;
  if (!MtflSetCharset(*metafile, charset))
    step = EdiSubsetNoCharset;
  else if (open && !MtflOpen(*metafile, MtflModeWrite))
    step = EdiSubsetNotOpened;
  if (step != EdiSubsetDone) {
    MtflDestroy(*metafile);
    *metafile = 0;
  }
  return step;
}

void EdiFillSubsetHead(MtflHandle metafile, const char* name, const char* id, EdiSubsetHead* head) {
  head->metafile = metafile;
  std::memcpy(head->name, name, 3);
  head->id = EdiCopyText(id);
}

EdiFileStep EdiOpenSubsetFile(MtflHandle* metafile, int* charset) {
  if (!MtflOpen(*metafile, MtflModeWrite)) return EdiFileOpen;
  if (!MtflCharset(*metafile, charset) || *charset == 0) {
    EdiAbandonSubsetFile(metafile);
    return EdiFileCharset;
  }
  return EdiFileDone;
}

EdiFileStep EdiFinishSubsetFile(MtflHandle* metafile) {
  bool closed = MtflClose(*metafile) != 0;
  bool destroyed = MtflDestroy(*metafile) != 0;
  *metafile = 0;
  if (!closed) return EdiFileClose;
  return destroyed ? EdiFileDone : EdiFileDestroy;
}

void EdiAbandonSubsetFile(MtflHandle* metafile) {
  MtflClose(*metafile);
  MtflDestroy(*metafile);
  *metafile = 0;
}

int EdiWriteBlock(MtflHandle metafile, int type, const char* id, const EdiBlockSteps& steps,
                  const std::function<int(int)>& report,
                  const std::function<int(MtflBlock*)>& fields) {
  MtflBlock block{};
  if (!MtflBlockCreateToWrite(type, &block)) return report(steps.create);
  int done = 1;
  if (!MtflBlockSetId(id, &block))
    done = report(steps.id);
  else if (!fields(&block))
    done = 0;
  else if (!MtflWriteBlock(metafile, &block))
    done = report(steps.write);
  if (!MtflBlockDestroy(&block) && done) return report(steps.destroy);
  return done;
}
