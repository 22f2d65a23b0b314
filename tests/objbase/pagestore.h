// Shared fixture of the paged store tests: a scratch file, and pages read straight from disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "objbase/daword.h"
#include "objbase/pagefile.h"
#include "objbase/pagerec.h"
#include "scratch.h"

class PageStoreTest : public testing::Test {
 protected:
  // Written through, so that each change can be read straight from disk.
  void SetUp() override {
    PageFileHoldPages(0);
    PageFileInitAll();
    BaseSetSwapMode(false);
    name_ = dir_.File("NAME.DAT");
  }
  void TearDown() override {
    for (int c = 1; c <= 3; ++c) PageFileClose(c);
    BaseSetSwapMode(false);
    PageFileHoldPages(PageFileHeldPages);
    PageFileHoldBuffers(false);
  }

  int Open(const std::string& name) {
    int context = 0;
    EXPECT_EQ(PageFileOpen(name + "    ", context), 0);
    return context;
  }
  int Open() { return Open(name_); }

  // The words of a page as stored (host order), 1-based: page[1] is word 1.
  std::vector<std::int32_t> Page(std::int32_t page) const {
    std::vector<std::int32_t> w(1025, 0);
    std::ifstream in(name_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(page - 1) * 4096);
    in.read(reinterpret_cast<char*>(w.data() + 1), 4096);
    if (!in) w.assign(1025, -12345);
    return w;
  }
  void PokeWords(std::int32_t page, int word, const std::vector<std::int32_t>& words) const {
    std::fstream io(name_, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(page - 1) * 4096 + (word - 1) * 4);
    io.write(reinterpret_cast<const char*>(words.data()),
             static_cast<std::streamsize>(words.size() * 4));
  }

  static std::vector<std::int32_t> Words(int n, std::int32_t seed) {
    std::vector<std::int32_t> w(static_cast<std::size_t>(n));
    std::iota(w.begin(), w.end(), seed);
    return w;
  }
  std::int32_t Create(int context, std::int32_t id, const std::vector<std::int32_t>& w) {
    std::int32_t start = 0;
    EXPECT_EQ(
        PageFileCreateRecord(context, id, static_cast<std::int32_t>(w.size()), w.data(), start), 0);
    return start;
  }
  std::vector<std::int32_t> ReadAll(int context, std::int32_t start, std::int32_t id) {
    std::int32_t length = -1;
    if (PageFileRecordLength(context, start, id, length) != 0) return {-999};
    // Every word starts as a sentinel, set by memset: the unoptimised build's fill loop cost
    // the random tests a tenth of their time.
    const std::size_t words = static_cast<std::size_t>(length) + 1;
    auto w = std::make_unique_for_overwrite<std::int32_t[]>(words);
    std::memset(w.get(), kUnread, words * sizeof(std::int32_t));
    std::int32_t got = 0;
    if (PageFileReadAt(context, start, id, 1, length + 1, got, w.get()) != 0 || got != length)
      return {-998};
    return std::vector<std::int32_t>(w.get(), w.get() + got);
  }
  // The byte of the sentinel that fills a buffer before a read.
  static constexpr int kUnread = 0xF9;

  // The file's bytes, less the open and close dates of page 1.
  std::string Bytes(const std::string& name) const {
    std::ifstream in(name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int word : {2, 18})
      if (bytes.size() >= static_cast<std::size_t>(word + 3) * 4)
        bytes.replace(static_cast<std::size_t>(word - 1) * 4, 16, 16, '-');
    return bytes;
  }

  ScratchDir dir_;
  std::string name_;
};
