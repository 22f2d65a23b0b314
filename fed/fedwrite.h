// FED writer internals: the codes of the record being built, from the type name given to
// FedBeginRecord. Callers use fed/fed.h.
#pragma once

// Codes of the record being built, from the type name given to FedBeginRecord.
enum FedRecordCode : int {
  kFedCodeNone = 0,
  kFedCodeSchema = 1,
  kFedCodeSymb = 3,
  kFedCodeEtat = 4,
  kFedCodeNl = 5,
  kFedCodeSymb3D = 6,
  kFedCodeEd = 9,
  kFedCodeFilsPere = 81,
  kFedCodeSplRelat = 82,
  kFedCodeGraphDbs = 83,
  kFedCodeGraphDep = 84,
  kFedCodeGraphArr = 85,
  kFedCodeRelNonDf = 86,
};
