// Splitting stage of the EDIGeO to FED direction: reads every VEC file of the lot once, sorts its
// mapped blocks into four temporary files (".PAR" arcs, ".PNO" nodes and ".ECR" text placements
// through EaTempWriter, ".LNK" links a metafile) and enters objects, construction links and
// attribute values into the work base. Returns 0, or -9999 after reporting. It never writes FED
// files and never reads the temporary files back.
#pragma once

#include <string>
#include <vector>

int EaSplitVec();

// The temporary file of a VEC file: its name with everything from the first "." replaced by
// the extension (".PAR", ".PNO", ".LNK" or ".ECR").
std::string EaTempFileName(const std::string& vecFile, const char* extension);

// Counts of the last EaSplitVec. `numbered`: blocks written to ".PAR" or ".PNO" plus objects
// entered, the records the output stage may number.
struct EaSplitCounts {
  int blocksRead = 0;
  int blocksWritten = 0;
  int objectsEntered = 0;
  int semanticLinks = 0;
  int numbered = 0;
};
const EaSplitCounts& EaSplitCounters();

// EaTextAttrTable: the SCD keys of the attributes that text placements show through "ATR",
// sorted byte by byte.
const std::vector<std::string>& EaTextAttrTable();

// The attribute (the last field of its SCD key) of a text placement that the split left out
// because the parameter file does not map what it shows; null for a placement it kept. name: the
// placement's reference, "<lot>;<subset>;FEA;<identifier>".
const std::string* EaPlacementLeftOut(const std::string& name);
