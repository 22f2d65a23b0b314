#include "edigeo/ediqal.h"

void EdiFreeQalSubset(EdiQalSubset* subset) {
  EdiFree(subset->head.id);
  subset->head.id = nullptr;
}
