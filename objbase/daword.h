// Word record I/O: the first one to four 32-bit words of a record in one transfer, reversed on
// the way to and from the file when the current base is in the other byte order; and that
// byte-order mode itself, one process-wide flag. Returns 0 or 1; never prints.
#pragma once

#include <cstddef>
#include <cstdint>

// Byte-order mode of the current base: true when its files hold the other byte order.
bool BaseSwapMode();
void BaseSetSwapMode(bool swap);

// A word at a byte address of a record, in the current base's byte order.
void DaPutWord(std::byte* at, std::int32_t word);
std::int32_t DaGetWord(const std::byte* at);

// The first n words of a record in one transfer, reversed in swap mode; 0 or 1.
int DaWrite1(const int& unit, const std::int32_t& record, const std::int32_t& w1);
int DaWrite2(const int& unit, const std::int32_t& record, const std::int32_t& w1,
             const std::int32_t& w2);
int DaWrite3(const int& unit, const std::int32_t& record, const std::int32_t& w1,
             const std::int32_t& w2, const std::int32_t& w3);
int DaWrite4(const int& unit, const std::int32_t& record, const std::int32_t& w1,
             const std::int32_t& w2, const std::int32_t& w3, const std::int32_t& w4);
int DaRead1(const int& unit, const std::int32_t& record, int& status, std::int32_t& w1);
int DaRead2(const int& unit, const std::int32_t& record, int& status, std::int32_t& w1,
            std::int32_t& w2);
int DaRead3(const int& unit, const std::int32_t& record, int& status, std::int32_t& w1,
            std::int32_t& w2, std::int32_t& w3);
int DaRead4(const int& unit, const std::int32_t& record, int& status, std::int32_t& w1,
            std::int32_t& w2, std::int32_t& w3, std::int32_t& w4);
