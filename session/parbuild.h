// Builders of the parameter model: each checks one item's own fields, refuses a duplicate and
// inserts the new record in key order. Results: 0 inserted, a positive code naming the refusal
// (the parser turns it into a message), -1 when memory ran out. A refused item leaves nothing
// behind. Builders never log.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "session/par.h"

using ParTexts = std::span<const std::string>;

// A refusal that names a slot of the item's list reads group * 1000 + slot, as it always has;
// an item may hold more than 1000 slots, so past 999 the code carries 999 and the whole slot is
// kept for ParRefusedSlot, which the parser reads to name the right value.
int ParSlotCode(int group, size_t slot);
// The slot a code made by ParSlotCode names.
size_t ParRefusedSlot(int code);

// True in an EDIGeO to FED run.
bool ParDirectionIsEa();

// Order of two-name keys: the joined text first, then the first name.
int ParCompareKeys(std::string_view a1, std::string_view a2, std::string_view b1,
                   std::string_view b2);

int ParAddTcar(std::string_view number, std::string_view size1, std::string_view size2,
               std::string_view size3, std::string_view name, std::list<ParTcar>& list);
int ParAddDonnee(std::string_view name, std::string_view kind, std::string_view first,
                 std::string_view second, std::string_view tcar, std::list<ParDonnee>& list);
int ParAddCompo(std::string_view code, std::string_view kind, std::string_view designated,
                ParTexts names, ParTexts inlines, std::list<ParCompo>& list);
int ParAddRela(std::string_view name, std::string_view kind, ParTexts members,
               std::list<ParRela>& list);
int ParAddObjet(std::string_view name, std::string_view code, std::string_view text,
                std::string_view kind, ParTexts attributes, ParTexts qualities,
                std::list<ParObjet>& list);
// The first label of a list of pre-coded values (code, label, code, label...) that a FED text
// cannot hold as it is (empty, over 72 bytes, or a byte outside the text class), or null. Such a
// label could be neither written to FED nor found again there: its value would not come back.
const std::string* ParUnwritableLabel(ParTexts values);
int ParAddAttri(std::string_view name, std::string_view ident, std::string_view text,
                std::string_view category, std::string_view format, std::string_view width,
                std::string_view decimals, std::string_view expWidth, std::string_view unit,
                std::string_view tcar, ParTexts values, std::list<ParAttri>& list);
int ParAddQuali(std::string_view name, std::string_view text1, std::string_view text2,
                std::string_view text3, std::string_view text4, ParTexts names,
                std::list<ParQuali>& list);
int ParAddRelse(std::string_view name, std::string_view ident, std::string_view text,
                std::string_view category, std::string_view minimum, std::string_view maximum,
                ParTexts members, ParTexts attributes, ParTexts qualities,
                std::list<ParRelse>& list);
int ParAddRelco(std::string_view name, std::string_view kind, std::string_view minimum,
                std::string_view maximum, ParTexts members, ParTexts attributes, ParTexts qualities,
                std::list<ParRelco>& list);
int ParAddEquivCo(std::string_view code, std::string_view objet, std::string_view kind,
                  ParTexts correspondences, std::list<ParEquivCo>& list);
int ParAddEquivCoCorrespondences(ParTexts correspondences, ParEquivCo& item);
int ParAddEquivRr(std::string_view rela, std::string_view erel, std::string_view code,
                  std::string_view direction, ParTexts pairs, std::list<ParEquivRr>& list);
int ParAddEquivRrPairs(ParTexts pairs, ParEquivRr& item);
