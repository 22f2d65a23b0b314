// Work base of the EDIGeO to FED direction: the only way objects are created in it, and the
// entering of objects, their attribute values and the links read from the VEC files. Objects
// are found by name, else created with a class and that name; a name used before its object is
// defined gets a placeholder "_TMP;" + name that the definition later takes over.
// Each function returns 0, or -9999 after reporting the failure through SesReportError.
// Nothing here reads metafiles or knows the parameter model.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "translator/eastate.h"

// The object of that name, whatever its class; else a new object of workClass named so.
int EaFindOrCreate(const char* name, EaWorkClass workClass, int* objectOut);
// The object of that name; else the placeholder "_TMP;" + name; else a new object of workClass
// named "_TMP;" + name.
int EaFindOrPlaceholder(const char* name, EaWorkClass workClass, int* objectOut);
// The object of that name; else the placeholder "_TMP;" + name, renamed and given workClass;
// else a new object of workClass named so.
int EaDefineObject(const char* name, EaWorkClass workClass, int* objectOut);

// The schema definition of a VEC object (an object of EaClassSchema, named by its SCD key), kept
// in the object's second user word rather than as a relation: a relation would make every
// object of a type one more entry of one definition's list. EaSetSchema keeps the other user
// words; EaSchemaOf gives 0 for an object that has none. 0, or -1 when the words cannot be
// read or written (the caller reports).
int EaSetSchema(int object, int schema);
int EaSchemaOf(int object, int* schemaOut);

// Every relation of an object, in the base's order, with its kind: 0, or -1 when they cannot
// be read (the caller reports). No cap: the list is read in pages until it ends.
int EaAllRelations(int object, std::vector<int>& related, std::vector<int>& kinds);

// Attribute values of an object as (SCD key of the attribute, value).
using EaAttributes = std::vector<std::pair<std::string, std::string>>;

// The data words of an object: the number of attributes, then for each its key's length, the
// key four bytes per word (DbTextWord, the last word padded with NULs), the value's length and
// the value likewise. The object's first user word holds the number of data words.
std::vector<int> EaPackAttributes(const EaAttributes& attributes);
// false when the words do not hold a whole packed list.
bool EaUnpackAttributes(std::span<const int> words, EaAttributes& attributes);

// A member of a link block: its reference and its sense ("P", "M"; empty without one).
struct EaMember {
  std::string reference;
  std::string sense;
};

// An object of a VEC file (name "%s;FEA;%s"), or its placeholder, gets its attribute values
// and a link to the schema definition of its SCD key.
int EaEnterObject(const std::string& scdKey, const std::string& name,
                  const EaAttributes& attributes);
// "IDB" and "IDR" links (workClass 4) and the "IDB" links of text placements (workClass 6):
// the first member is defined, the others are its primitives.
int EaEnterConstruction(const std::vector<EaMember>& members, EaWorkClass workClass);
// "ICO" links: the first member is defined as the complex object of the others.
int EaEnterComposition(const std::vector<EaMember>& members);
// "LPO" (EaLinkLeftFace) and "RPO" (EaLinkRightFace) links: the first member is the arc, the
// others the faces on that side of it.
int EaEnterFaceSides(const std::vector<EaMember>& members, EaLinkKind side);
// "IWW" relations: the members whose position (from 1) is listed are text placements, the
// others the objects that each of those texts belongs to.
int EaEnterTextRelation(const std::vector<EaMember>& members, const std::vector<long>& positions);
// Lets go of what entering remembers (the links made, the schema definitions by key) once
// every VEC file is split: the output stage enters nothing.
void EaEndEntries();
