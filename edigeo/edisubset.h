// Steps that every subset module shares: checking a new subset's arguments, constructing its
// metafile "<lot><subset>.<extension>", and at insertion opening the metafile, writing one
// block after another and closing it. Each step returns which step failed and leaves the
// report to the caller, whose messages differ in number and arguments.
#pragma once

#include <functional>
#include <string>

#include "edigeo/edirecord.h"

enum EdiSubsetStep : int {
  EdiSubsetDone = 0,
  EdiSubsetNoExchange,
  EdiSubsetBadName,
  EdiSubsetBadId,
  EdiSubsetBadCharset,
  EdiSubsetBadLotName,
  EdiSubsetNoMetafile,  // MtflCreate failed
  EdiSubsetNoCharset,   // MtflSetCharset failed
  EdiSubsetNotOpened,   // MtflOpen failed
};

// Checks, in this order: an exchange exists, the subset name, the identifier, the charset and
// the lot name.
EdiSubsetStep EdiCheckSubsetArgs(const char* name, const char* id, const char* lotName,
                                 int charset);

// Constructs the subset's metafile with its charset and, when `open`, opens it for writing.
// `fileName` receives the metafile's name; on failure nothing stays constructed.
EdiSubsetStep EdiMakeSubsetFile(const char* name, const char* lotName, const char* extension,
                                int charset, bool open, MtflHandle* metafile,
                                std::string* fileName);

// Metafile, name and a copy of the identifier.
void EdiFillSubsetHead(MtflHandle metafile, const char* name, const char* id, EdiSubsetHead* head);

enum EdiFileStep : int {
  EdiFileDone = 0,
  EdiFileOpen,     // not opened; the metafile is left as it was
  EdiFileCharset,  // opened, charset unreadable; the metafile is closed and destroyed
  EdiFileClose,    // the EOM could not be written; the metafile is destroyed all the same
  EdiFileDestroy,
};

// Each clears the handle once its metafile is destroyed, so that a subset never keeps a rank
// that a later metafile may take.
// Opens the metafile for writing (BOM and CSE) and reads its charset.
EdiFileStep EdiOpenSubsetFile(MtflHandle* metafile, int* charset);
// Writes the EOM record and destroys the metafile.
EdiFileStep EdiFinishSubsetFile(MtflHandle* metafile);
// After a failed block: closes and destroys the metafile; their own layer reports any trouble.
void EdiAbandonSubsetFile(MtflHandle* metafile);

// Message numbers of the steps of one block.
struct EdiBlockSteps {
  int create, id, write, destroy;
};

// Builds a block of `type` with identifier `id`, lets `fields` add its fields (it reports its
// own failures and returns 0), writes it and destroys it. `report` reports a step's message
// with the caller's arguments and returns 0. Returns 1 when the block was written.
int EdiWriteBlock(MtflHandle metafile, int type, const char* id, const EdiBlockSteps& steps,
                  const std::function<int(int)>& report,
                  const std::function<int(MtflBlock*)>& fields);
