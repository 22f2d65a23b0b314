#include "edigeo/edivec.h"

void EdiFreeVecSubset(EdiVecSubset* subset) {
  EdiFree(subset->head.id);
  subset->head.id = nullptr;
}
