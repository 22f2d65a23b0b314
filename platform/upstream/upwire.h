// The word-message wire of the upstream stand-in server, written on its own from the protocol's
// description: the 60-word login read and answered in network order in one piece, framed
// messages in host order with their length in word 1, texts packed four characters a word, and
// the look-up of a named TCP service in a services file. Returns 0 on success; never throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int UpLoginWords = 60;
constexpr int UpBufferWords = 16384;

// One read of at most the 60 login words, each turned to host order. Bytes past the last whole
// word are dropped. 0, or 1 when the read fails or brings nothing.
int UpWireReadLogin(int fd, std::vector<std::int32_t>& words);
// The words in network order, in one write loop. 0, or 1 on failure.
int UpWireWriteLogin(int fd, const std::vector<std::int32_t>& words);

// One framed message into words (resized to its length, at least 2). 0; 1 when the peer closed
// or a read failed; 2 when the length word is above the capacity (the rest is not read).
int UpWireRecv(int fd, std::vector<std::int32_t>& words, int capacity = UpBufferWords);
// The first n words as they are. 0, or 1 on failure.
int UpWireSend(int fd, const std::int32_t* words, int n);

// Packs the text into ceil(size / 4) blank-padded words, first character in the top byte.
std::vector<std::int32_t> UpPack(const std::string& text);
// The text of chars characters packed from words, trailing blanks removed; stops at a NUL.
std::string UpUnpack(const std::int32_t* words, int chars);
// The 8-character field of two words, trailing blanks removed.
std::string UpUnpackName8(const std::int32_t* words);
void UpPackName8(const std::string& name, std::int32_t* words);

struct UpService {
  int port = 0;
  std::string host;  // the first alias of the entry
};
// Finds "name port/tcp alias..." in a services file. 0, or 1 when the file cannot be read or has
// no tcp entry of that name.
int UpServiceLookup(const std::string& file, const std::string& name, UpService& out);
