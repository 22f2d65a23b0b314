#include "cache/qcmsg.h"

#include <cstring>
#include <span>

#include "cache/qcmsgcodes.h"
#include "platform/platform.h"

namespace {

int PositionIn(std::span<const std::string_view> table, const char* code) {
  const std::string_view key(code, strnlen(code, 2));
  for (std::size_t i = 0; i < table.size(); ++i) {
    // An unused slot matches nothing, not even an empty code.
    if (!table[i].empty() && table[i].substr(0, 2) == key) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

int MsgOpenAndKeep(const char* path) {
  int catalogue = MsgOpenCatalogue(path);
  MsgSetCurrentCatalogue(catalogue);
  return catalogue;
}

int MsgSetOfCode(const char* code, int kind) {
  if (code == nullptr) return 0;
  switch (kind) {
    case 1: return PositionIn(kMsgCodes30, code);
    case 2: return PositionIn(kMsgCodes50, code);
    case 3: {
      int position = PositionIn(kMsgCodes80, code);
      return position != 0 ? position : PositionIn(kMsgCodes30, code);
    }
    default: return 0;
  }
}
