// The parameter file of an upstream base, "<service>.qcp" in the administration directory: words
// separated by blanks, tabs and line ends; keywords (any case) with decimal integer arguments set
// the pave option of a class range and the retention bounds of request codes. Reads and parses
// only: applying the settings is the cache's. Never creates the file, never opens a path the
// service text could lead out of the directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QCParamFile {
 public:
  struct RangeOption {
    int range;
    int option;
  };
  struct Retention {
    int code;
    int bound;
  };

  // The file's path, or "" when none can be built: no directory (null or empty), or a service text
  // that is empty, ".", "..", or holds a "/".
  static std::string PathFor(const char* adm, const std::string& service);

  // 0 when the file was read, 1 when it could not be opened.
  int Read(const std::string& path);
  // Reads the words in order; an argument that is not a 32-bit decimal integer ends the reading,
  // what came before it staying in force.
  void Parse(std::string_view text);

  const std::vector<RangeOption>& Ranges() const { return ranges_; }
  const std::vector<Retention>& Retentions() const { return retentions_; }
  // True when a malformed or missing argument ended the reading early.
  bool Stopped() const { return stopped_; }

 private:
  std::vector<RangeOption> ranges_;
  std::vector<Retention> retentions_;
  bool stopped_ = false;
};
