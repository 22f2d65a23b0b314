// Temporary files between the split and the output stage of the EDIGeO to FED direction: written
// by the split in a compact binary form, read back by the output stage (at most 20 open at once,
// every block of a file indexed in memory when the file is opened, so that a block is found
// again by its reference). Also the scaling of EDIGeO coordinates to FED integers.
// Failures return -1 for the caller to report, or -9999 once this module has reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// Closes the temporary files of the slots; 0, or -1 when one did not close.
int EaTempCloseAll();

// A temporary file open for reading (a slot): 0 is none.
using EaTempHandle = int;

// The temporary file that holds the block of a reference: the VEC file whose reference the
// reference begins with (the last one in list order) with the reference's block type as
// extension. Opens and indexes it on first use. 0, or -1 (file names the file, or is empty
// when no VEC file matches): the caller reports -500 [file].
int EaTempFile(std::string_view reference, std::string& file, EaTempHandle& temp);

// The split hands the ".PAR", ".PNO" and ".ECR" blocks it keeps to an EaTempWriter, which
// writes of each only what the output stage takes back, in binary: an arc's points and a
// node's point scaled to FED integers (with the digits each lost, told when the point is read),
// a text placement's fields from its attribute count on. It notes where each block went, so
// that EaTempFile indexes the file without reading it through (a file without notes is read
// through). EaTempForgetWritten drops every note; a split starts with it. EaTempTrimWritten
// gives back the room the notes grew into: the split calls it once it wrote its last block.
void EaTempForgetWritten();
void EaTempTrimWritten();

class EaTempWriter {
 public:
  EaTempWriter() = default;
  EaTempWriter(const EaTempWriter&) = delete;
  EaTempWriter& operator=(const EaTempWriter&) = delete;
  ~EaTempWriter();
  // Takes over fd, open for writing on the empty file name.
  void Start(int fd, const std::string& name);
  // Adds a block (of type PAR, PNO or FEA). 0, or -1 when the file refused what was gathered.
  int Add(const MtflBlock* block);
  // Writes what is gathered and closes the file. 0, or -1 for a write that failed (the write
  // failed before it, when Add did not say so), or -2 for the close.
  int Close();
  bool Open() const { return fd_ >= 0; }

 private:
  int Flush();
  int fd_ = -1;
  std::string name_;
  struct EaTempNotes* notes_ = nullptr;  // where the blocks went, for the index
  std::string buffer_;
  uint64_t written_ = 0;
};

// The blocks of a temporary file by type and identifier; the last of a repeated identifier is
// the one found. Each gives 0, 1 when the file holds no such block, or -1 when it cannot be read.
// EaTempFindArc: the arc (reference, nodes and intermediate points), reverse flag 0 and no face
// names, or 2 when its points could not be read or scaled; the digits lost are told as
// EaScalePoint tells them. EaTempReadNode: the same for a node, kind numbering the notice; a
// node the file does not hold is "ER" 820 (-9999). EaTempReadPlacement: the values of the
// placement's fields from the fifth on (its attribute count, then its pairs), up to the first
// that could not be read; "ER" 820 as EaTempReadNode.
int EaTempFindArc(EaTempHandle temp, std::string_view reference, GeomArc& arc);
int EaTempReadNode(EaTempHandle temp, std::string_view reference, int kind, FedPoint& node,
                   int& dimension);
int EaTempReadPlacement(EaTempHandle temp, std::string_view reference,
                        std::vector<std::string>& values);
// The placement fields kept: its count and its thirteen pairs.
inline constexpr std::size_t kEaPlacementFields = 27;

// Scales a C value: x and y (and z when present) multiplied by the x-y factor by moving the
// decimal point in their text; the z factor only widens the decimals printed. 0, or -1 for a
// value that is unreadable, infinite or out of 32-bit range. lost: a non-zero digit was cut.
int EaScaleCoordinates(int xyFactor, int zFactor, std::string_view cValue, int32_t& x, int32_t& y,
                       int32_t& z, int& dimension, bool& lost);

// EaScaleCoordinates with the model's factors, then the lost-digit report: "ER" 330 with the
// reference and the three integers, or with the note flag one "NT" kind per run. 0 or -1.
int EaScalePoint(std::string_view reference, std::string_view cValue, int kind, FedPoint& point,
                 int& dimension);
