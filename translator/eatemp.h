// Read-back of the temporary metafiles of the EDIGeO to FED output stage (EaTempSlots): at most
// 20 open at once, every block of a file indexed in memory when the file is opened, so that a
// block is found again by its reference. Also the scaling of EDIGeO
// coordinates to FED integers and the arcs and nodes taken out of the blocks read.
// Failures return -1 for the caller to report, or -9999 once this module has reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "edigeo/edigeo.h"
#include "fed/fed.h"
#include "session/session.h"
#include "translator/geom.h"

// z of a two-dimensional point: never written.
inline constexpr int32_t kEaNoZ = INT32_MIN;

// Kinds of point, numbering the "NT" notice of lost digits.
inline constexpr int kEaArcPoint = 1;
inline constexpr int kEaSymbolNode = 2;
inline constexpr int kEaTextNode = 3;

// Forgets every slot (after a run) and the notices given.
void EaTempClear();
// Closes the metafiles of the slots; 0, or -1 when one did not close.
int EaTempCloseAll();

// The temporary metafile that holds the block of a reference: the VEC file whose reference the
// reference begins with (the last one in list order) with the reference's block type as
// extension. Opens and indexes it on first use. 0, or -1 (file names the file, or is empty
// when no VEC file matches): the caller reports -500 [file].
int EaTempFile(std::string_view reference, std::string& file, MtflHandle& metafile);

// The split notes each block it writes to a temporary metafile (its type, identifier and
// position), so that EaTempFile indexes the file from these notes instead of reading it through
// (a file without notes, or with a position the index cannot hold, is read through).
// EaTempForgetWritten drops every note; a split starts with it.
void EaTempForgetWritten();
// Gives back the room the notes grew into: the split calls it once it wrote its last block.
void EaTempTrimWritten();
void EaTempNoteWritten(const std::string& file, std::string_view type, std::string_view id,
                       long position);

// Reads the block of that type and identifier (a text placement kept in ".ECR" is of type
// "FEA") into *block, which the caller destroys: 0; -9999 after "ER" 820 for a block the
// file's index does not hold; -1 when the block cannot be read.
// As EaTempReadBlock, but a block the index does not hold gives 1, not reported: the caller
// names what is missing.
int EaTempFindBlock(MtflHandle metafile, std::string_view type, std::string_view id,
                    MtflBlock* block);
int EaTempReadBlock(MtflHandle metafile, std::string_view type, std::string_view id,
                    MtflBlock* block);

// Scales a C value: x and y (and z when present) multiplied by the x-y factor by moving the
// decimal point in their text; the z factor only widens the decimals printed. 0, or -1 for a
// value that is unreadable, infinite or out of 32-bit range. lost: a non-zero digit was cut.
int EaScaleCoordinates(int xyFactor, int zFactor, std::string_view cValue, int32_t& x, int32_t& y,
                       int32_t& z, int& dimension, bool& lost);

// EaScaleCoordinates with the model's factors, then the lost-digit report: "ER" 330 with the
// reference and the three integers, or with the note flag one "NT" kind per run. 0 or -1.
int EaScalePoint(std::string_view reference, std::string_view cValue, int kind, FedPoint& point,
                 int& dimension);

// The arc of a ".PAR" block (reference, nodes and intermediate points, scaled), reverse flag 0
// and no face names. 0, or -1 when its points cannot be read or scaled.
int EaBlockArc(const MtflBlock* block, std::string_view reference, GeomArc& arc);
// The node of a ".PNO" block: its third field, scaled. 0 or -1.
int EaBlockNode(const MtflBlock* block, std::string_view reference, int kind, FedPoint& node,
                int& dimension);
