// Texts live in malloc'd storage so that records stay plain data that a Pile can copy by value.
#include "edigeo/edirecord.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "edigeo/edisyntax.h"

char* EdiCopyText(const char* text) {
  if (text == nullptr) return nullptr;
  std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(std::malloc(size));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, text, size);
  return copy;
}

int EdiCheckIdentifier(const char* id) {
  return id != nullptr && EdiCheckA(id, std::strlen(id)) ? 1 : 0;
}

void EdiFree(void* pointer) {
  if (pointer != nullptr) std::free(pointer);
}

void EdiFreeText(EdiText* text) {
  EdiFree(text->text);
  text->text = nullptr;
}

void EdiFreeReference(EdiReference* reference) {
  // EdiCopyReference keeps the three texts in one allocation, started by the first present.
  EdiFree(reference->lot != nullptr      ? reference->lot
          : reference->subset != nullptr ? reference->subset
                                         : reference->block);
  reference->lot = nullptr;
  reference->subset = nullptr;
  reference->block = nullptr;
}
