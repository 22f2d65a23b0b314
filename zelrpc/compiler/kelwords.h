// The KEL keywords in their French and English forms, one set per language; the KEL back end
// picks one set per run. Texts only, no logic.
#pragma once

struct KelWords {
  const char* whenUndefined;  // "%s": the name to test
  const char* set;            // "%s": the name
  const char* declareStructure;
  const char* declareService;  // structure head with the service object
  const char* setTable;        // "%s%s": class name and "___vtbl"
  const char* allocateTable;   // "%d": the number of procedures
  const char* copy;            // "%s%s : %d": class name, "___vtbl", index
  const char* serverFunction;
  const char* function;
  const char* iteratorFunction;
  const char* whenStatusOk;
  const char* whileStreamGoesOn;
  const char* nextOf;
  const char* setValueNext;
  const char* whenStreamEnds;
  const char* returnValue;
  const char* returnTable;
  const char* returnRead;
  const char* declareArray;
  const char* addressType;
  const char* setProxy;  // "%s": class name
  const char* charType;
  const char* intType;
  const char* realType;
  const char* addressName;
};

const KelWords& KelWordsFor(bool english);
