#include "cache/qcmsgcodes.h"

const std::array<std::string_view, 30> kMsgCodes30{};
const std::array<std::string_view, 50> kMsgCodes50{};
const std::array<std::string_view, 80> kMsgCodes80{};
