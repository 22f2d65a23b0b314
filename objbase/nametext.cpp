// Texts of the name index: each name's text is a NAME.NOM.ZON record of the owner (the name
// and its blanks up to a multiple of four, packed four characters to a word in the base's byte
// order), and the hash value of the texts last stored or read, by owner, lets a search pass over
// an entry whose text is known to differ without reading it, and a split rehash it unread. Works on
// the current index.
#include "objbase/bucket.h"
#include "objbase/conv.h"
#include "objbase/da.h"
#include "objbase/daword.h"
#include "objbase/pagerec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Owners are remembered by number up to four times the entries that NAME.NOM and NAME.NOM.DEB
// can hold as large as they are, and at least this many: a damaged owner number then costs no
// more memory than the files themselves. An owner past the bound is not remembered, and a
// search reads its text as for any owner not seen yet.
constexpr std::int64_t kMinKnownOwners = 4096;

std::int64_t KnownOwnerBound() {
  // The files' sizes lag the records this index holds until its next flush.
  const std::int64_t buckets = std::max<std::int64_t>(DaRecordCount(namesWork.nomUnit),
                                                      namesWork.bucketCount + NamesFirstBucket);
  const std::int64_t overflow =
      std::max<std::int64_t>(DaRecordCount(namesWork.debUnit), namesWork.highWater);
  const std::int64_t entries = buckets * NamesSlots + overflow;
  return std::max(kMinKnownOwners, 4 * entries);
}

// A search skips an entry whose check value matches the name but whose known text's hash value
// differs from the name's, without reading the text; a split rehashes it unread. Pointer 0:
// nothing known. In an index bounded in memory, an owner's text takes the place of its number
// modulo its bound.
struct KnownText {
  std::int32_t pointer = 0;
  std::int32_t hash = 0;
  std::int32_t owner = 0;
};

// The hash value of each owner's name text as last stored or read, by owner, per overflow unit.
struct TextState {
  std::array<std::vector<KnownText>, DaLastUnit - DaFirstUnit + 1> units;
};

TextState textState;

std::vector<KnownText>* Texts(int unit) {
  if (unit < DaFirstUnit || unit > DaLastUnit) return nullptr;
  return &textState.units[static_cast<std::size_t>(unit - DaFirstUnit)];
}

KnownText* KnownTextOf(std::int32_t owner, bool grow) {
  std::vector<KnownText>* texts = Texts(namesWork.debUnit);
  if (texts == nullptr || owner < 3) return nullptr;
  // 12 bytes an owner, where a bucket and its walked chain take some 200: a bounded index keeps
  // sixteen times as many owners' texts, which spare a split the reading of every text it moves
  // (a text read alone costs the read of its whole page).
  const bool bounded = namesWork.keptBound > 0;
  auto i =
      static_cast<std::size_t>(bounded ? owner % (std::int64_t{16} * namesWork.keptBound) : owner);
  if (i >= texts->size()) {
    if (!grow || (!bounded && owner >= KnownOwnerBound())) return nullptr;
    texts->resize(i + 1);
  }
  KnownText& known = (*texts)[i];
  if (known.owner != owner) {
    if (!grow) return nullptr;
    known = KnownText{};
  }
  return &known;
}

void ForgetText(std::int32_t owner) {
  if (KnownText* known = KnownTextOf(owner, false)) *known = KnownText{};
}

}  // namespace

void NamesForgetTexts(int unit) {
  if (std::vector<KnownText>* texts = Texts(unit)) *texts = {};
}

void NamesLearnText(std::int32_t owner, std::int32_t pointer, std::string_view trimmed) {
  if (KnownText* known = KnownTextOf(owner, true))
    *known = {pointer, NamesHashValue(trimmed), owner};
}

bool NamesKnownHash(std::int32_t owner, std::int32_t pointer, std::int32_t& hash) {
  const KnownText* known = KnownTextOf(owner, false);
  if (known == nullptr || known->pointer == 0 || known->pointer != pointer) return false;
  hash = known->hash;
  return true;
}

bool NamesKnownToDiffer(std::int32_t owner, std::int32_t pointer, std::int32_t hash) {
  const KnownText* known = KnownTextOf(owner, false);
  return known != nullptr && known->pointer == pointer && known->hash != hash;
}

int NamesReadText(std::int32_t pointer, std::int32_t owner, std::array<char, NamesLength>& text) {
  if (pointer < 3 || owner < 3) return 1;
  std::array<std::int32_t, NamesMaxTextWords> words{};
  std::int32_t read = 0;
  if (PageFileReadAt(namesWork.zonContext, pointer, owner, 1, NamesMaxTextWords, read,
                     words.data()) != 0 ||
      read < 1)
    return 1;
  text.fill(' ');
  auto n = static_cast<std::int16_t>(4 * read);
  if (BaseSwapMode()) {
    WordsToText(text.data(), words.data(), n);
  } else {
    std::array<std::int16_t, 2 * NamesMaxTextWords> units;
    std::memcpy(units.data(), words.data(), 4 * static_cast<std::size_t>(read));
    WordsToText2(text.data(), units.data(), n);
  }
  return 0;
}

int NamesStoreText(std::string_view trimmed, std::int32_t owner, std::int32_t& pointer) {
  pointer = 0;
  if (trimmed.empty() || trimmed.size() > NamesLength) return 1;
  std::array<char, NamesLength> text;
  text.fill(' ');
  std::memcpy(text.data(), trimmed.data(), trimmed.size());
  auto words = static_cast<std::int32_t>((trimmed.size() + 3) / 4);
  auto n = static_cast<std::int16_t>(4 * words);
  std::array<std::int32_t, NamesMaxTextWords> packed{};
  if (BaseSwapMode()) {
    TextToWords(packed.data(), text.data(), n);
  } else {
    std::array<std::int16_t, 2 * NamesMaxTextWords> units{};
    TextToWords2(units.data(), text.data(), n);
    std::memcpy(packed.data(), units.data(), 4 * static_cast<std::size_t>(words));
  }
  ForgetText(owner);
  if (PageFileCreateRecord(namesWork.zonContext, owner, words, packed.data(), pointer) != 0)
    return 1;
  NamesLearnText(owner, pointer, trimmed);
  return 0;
}

int NamesFreeText(std::int32_t pointer, std::int32_t owner) {
  ForgetText(owner);
  return PageFileDeleteRecord(namesWork.zonContext, pointer, owner);
}
