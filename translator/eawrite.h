// Output stage of the EDIGeO to FED direction: walks the work base and writes the FED ".ASC"
// and ".RLT" files, objects first, then complex objects, then relations. It owns the table that
// numbers FED records (EaObjectNumbers) and the header every object record carries. Each stage
// returns 0, or -9999 once the failure is reported; it never changes the work base's links.
#pragma once

#include <string>

#include "session/session.h"

int EaWriteFed();
// Each writes "TX" 16, 17 or 18 with its count when it succeeds.
int EaWriteObjects();
int EaWriteComplexObjects();
int EaWriteRelations();

// EaObjectNumbers: gives the key the next number; 0, or -1 when the key already has one or
// cannot be entered.
int EaNumberNew(const std::string& key, std::string& number);
// The number the next key will be given.
std::string EaNumberNext();
// The number of the key, 0 when it has none.
int EaNumberFind(const std::string& key);
// "D_%d_%s": the key of the record of that ordinal of an object written as several records.
std::string EaRecordKey(int ordinal, const std::string& reference);

// The EQUIV_CO item of an object, found through its schema definition: 0 with an item that has
// a component; kEaUndefined, not reported, when the object has no definition (its feature block
// never reached the work base); or -9999 reported (-804, -807, -997, -331).
inline constexpr int kEaUndefined = 1;
int EaFindEquivCo(int object, const std::string& name, ParEquivCo*& item);

// Sets the header fields of the open record: 0, or -345 [number] reported and -9999.
int EaWriteHeader(const std::string& number, const ParCompo& component);
