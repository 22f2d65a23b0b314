// The word message of the cache server's connections: 32-bit words, word 0 the request code (or
// the reply status), word 1 the whole length in words, then the arguments. This module owns the
// format's constants and the packing of texts into words; it does no I/O.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr int kQCMessageCode = 0;          // word of the request code or reply status
inline constexpr int kQCMessageLength = 1;        // word of the length in words, header included
inline constexpr int kQCMessageHeader = 2;        // header words
inline constexpr int kQCReplyOk = 4;              // word 0 of a normal reply
inline constexpr int kQCClientCapacity = 16384;   // words of a client or upstream connection
inline constexpr int kQCListenerCapacity = 2048;  // words of the listening socket
inline constexpr int kQCLoginWords = 60;

// Packs the first characters of the text (at most the given count) 4 to a word, the first of
// each four in the most significant byte, into the given number of words (ceil(count / 4) when
// it is -1 or less), blank-padded. Returns the number of words, or -1 (nothing written) when
// they do not fit the destination.
int PackString(std::string_view text, std::span<int32_t> destination, int characters,
               int words = -1);

// The text packed in ceil(characters / 4) words, or in the given words when the character
// count is -1 or less (never past the source), ended at the character count or a NUL, without
// trailing blanks.
void UnpackString(std::string& destination, std::span<const int32_t> source, int words,
                  int characters = -1);

// Exchanges the two 16-bit halves of every word.
void SwapHalfWords(std::span<int32_t> words);
