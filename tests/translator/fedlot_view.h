// Test helper: lots made by scripts/fedlot.py, and a view of a FED base that keeps what a
// translation must carry over and drops what the formats make differ between two equal lots:
// - record numbers: the EDIGeO to FED direction numbers records in the order it writes them;
//   objects are known by component and name (symbols, which have no name, by position), and
//   relations by the objects they join;
// - dates: the creation date becomes the exchange's date, the modification date the run's;
// - rings: their start point and sense; only the sense of each ring against the first ring
//   of its record is kept (a hole turns against its outline);
// - the connector sections (type 500) between the rings of one record.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"

namespace fedlot {

namespace fs = std::filesystem;

// Writes lot.ASC, lot.RLT, lot.par and lotp.par (parcels only) into the directory; with
// topology, the parcels are the faces of lot1.TOP.
inline bool Generate(const fs::path& dir, int parcels, bool topology = false) {
  const std::string command = "'" NORVA_PYTHON3 "' " NORVA_SOURCE_DIR "/scripts/fedlot.py -n " +
                              std::to_string(parcels) + " -o '" + dir.string() + "' -b lot" +
                              (topology ? " -t" : "");
  return std::system(command.c_str()) == 0;
}

using Xy = std::pair<int32_t, int32_t>;

// A ring as a cycle: without its closing point, from its smallest point, in its own sense.
inline std::vector<Xy> Cycle(std::vector<Xy> ring) {
  if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
  if (!ring.empty())
    std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
  return ring;
}

inline long long Area2(const std::vector<Xy>& c) {
  long long sum = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Xy& p = c[i];
    const Xy& q = c[(i + 1) % c.size()];
    sum += static_cast<long long>(p.first) * q.second - static_cast<long long>(q.first) * p.second;
  }
  return sum;
}

struct View {
  bool read = false;
  int badRecords = 0;
  std::map<std::string, std::string> objects;  // key -> normalised record
  std::multiset<std::string> relations;        // keyword, operands' keys, name
};

inline std::string ObjectKey(const FedRecord& r, int kind) {
  if (kind == kFedSymbol || kind == kFedSymbol3D)
    return r.component + "@" + std::to_string(r.x) + "," + std::to_string(r.y);
  return r.component + ":" + r.object;
}

inline std::string Normalised(const FedRecord& r, int kind) {
  std::ostringstream out;
  if (kind == kFedSymbol || kind == kFedSymbol3D) out << "orientation " << r.orientation << "\n";
  // Rings: each section of type 510, as a cycle with its sense against the first ring's.
  std::vector<std::vector<Xy>> rings;
  std::vector<long long> areas;
  std::size_t at = 0;
  for (const FedSection& s : r.sections) {
    std::vector<Xy> points;
    for (int32_t i = 0; i < s.pointCount && at < r.points.size(); ++i, ++at)
      points.emplace_back(r.points[at].x, r.points[at].y);
    if (s.type == 500) continue;
    std::vector<Xy> c = Cycle(points);
    areas.push_back(Area2(c));
    rings.push_back(std::move(c));
  }
  const bool flip = !areas.empty() && areas[0] < 0;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    std::vector<Xy> c = rings[i];
    if (flip) {
      std::reverse(c.begin(), c.end());
      c = Cycle(c);
    }
    out << "ring " << ((areas[i] < 0) != flip ? "-" : "+");
    for (const Xy& p : c) out << " " << p.first << "," << p.second;
    out << "\n";
  }
  for (const FedRepr& p : r.reprs) {
    out << "repr " << p.label << " " << p.typeName << " [" << p.text << "]";
    if (p.typeName != "NG" && p.typeName != "DF")
      out << " at " << p.x << "," << p.y << " angle " << p.orientation << " rc " << p.rc << " tc "
          << p.tc;
    out << "\n";
  }
  return out.str();
}

inline const char* Keyword(int kind) {
  switch (kind) {
    case kFedFilsPere: return "FILSPERE";
    case kFedSplRelat: return "SPLRELAT";
    case kFedGraphDbs: return "GRAPHDBS";
    case kFedGraphDep: return "GRAPHDEP";
    case kFedGraphArr: return "GRAPHARR";
    default: return "RELNONDEF";
  }
}

// The view of base.ASC and base.RLT; a relation naming a record the .ASC does not hold shows
// as "?" + its number.
inline View Read(const fs::path& base) {
  View v;
  std::map<int32_t, std::string> keys;
  FedRecord record;
  int kind = 0;
  if (FedOpenInput((base.string() + ".ASC").c_str()) != 0) return v;
  for (int status; (status = FedNextRecord(&record, &kind)) != kFedEndOfInput;) {
    if (status != kFedRecordRead) {
      ++v.badRecords;
      continue;
    }
    if (kind < kFedLineObject || kind > kFedNonGraphic) continue;
    const std::string key = ObjectKey(record, kind);
    keys[record.number] = key;
    v.objects[key] = Normalised(record, kind);
  }
  FedCloseInput();
  if (FedOpenInput((base.string() + ".RLT").c_str()) != 0) return v;
  auto name = [&](int32_t number) {
    auto it = keys.find(number);
    if (it != keys.end()) return it->second;
    // Built in place: g++ 12 warns wrongly (-Wrestrict) on "?" + std::to_string(...) at -O2.
    std::string unknown = std::to_string(number);
    unknown.insert(unknown.begin(), '?');
    return unknown;
  };
  for (int status; (status = FedNextRecord(&record, &kind)) != kFedEndOfInput;) {
    if (status != kFedRecordRead) {
      ++v.badRecords;
      continue;
    }
    v.relations.insert(std::string(Keyword(kind)) + " " + name(record.first) + " " +
                       name(record.second) + " " + record.relationText);
  }
  FedCloseInput();
  v.read = true;
  return v;
}

// The objects and relations on which two views differ, one line each.
inline std::vector<std::string> Differences(const View& a, const View& b) {
  std::vector<std::string> out;
  for (const auto& [key, text] : a.objects) {
    auto it = b.objects.find(key);
    if (it == b.objects.end())
      out.push_back("missing " + key);
    else if (it->second != text)
      out.push_back("changed " + key + ":\n" + text + "--\n" + it->second);
  }
  for (const auto& [key, text] : b.objects)
    if (!a.objects.contains(key)) out.push_back("extra " + key);
  std::vector<std::string> gone, added;
  std::set_difference(a.relations.begin(), a.relations.end(), b.relations.begin(),
                      b.relations.end(), std::back_inserter(gone));
  std::set_difference(b.relations.begin(), b.relations.end(), a.relations.begin(),
                      a.relations.end(), std::back_inserter(added));
  for (const std::string& r : gone) out.push_back("missing relation " + r);
  for (const std::string& r : added) out.push_back("extra relation " + r);
  return out;
}

// Replaces, inside the metafile blocks whose identifier is listed, every `from` by `to` (of the
// same length, so that the record lengths stay right).
inline bool PatchBlocks(const fs::path& file, const std::set<std::string>& ids,
                        const std::string& from, const std::string& to) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  bool patched = false;
  std::size_t at = 0;
  while ((at = text.find("RTYSA03:", at)) != std::string::npos) {
    std::size_t end = text.find("RTYSA03:", at + 1);
    if (end == std::string::npos) end = text.size();
    std::size_t rid = text.find("RIDSA", at);
    if (rid != std::string::npos && rid < end) {
      std::size_t colon = text.find(':', rid);
      std::size_t eol = text.find_first_of("\r\n", colon);
      if (ids.contains(text.substr(colon + 1, eol - colon - 1))) {
        for (std::size_t p = text.find(from, at); p != std::string::npos && p < end;
             p = text.find(from, p + to.size())) {
          text.replace(p, from.size(), to);
          patched = true;
        }
      }
    }
    at = end;
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  return patched;
}

}  // namespace fedlot
