// The word-message wire of the upstream stand-in server, written on its own from the protocol's
// description: the 60-word login read and answered in network order in one piece, framed
// messages in host order with their length in word 1, texts packed four characters a word, and
// the look-up of a named TCP service in a services file. Returns 0 on success; never throws.
// The calls and the service entry that callers use are in platform/upstream/upstream.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/upstream/upstream.h"

constexpr int UpLoginWords = 60;

// The text of chars characters packed from words, trailing blanks removed; stops at a NUL.
std::string UpUnpack(const std::int32_t* words, int chars);
// The 8-character field of two words, trailing blanks removed.
std::string UpUnpackName8(const std::int32_t* words);
