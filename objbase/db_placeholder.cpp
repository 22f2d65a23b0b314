// Stands in for the object base's engine until it exists: no base can be created, so an
// EDIGeO to FED run stops at its start.
#include "objbase/db.h"

void DbInit() {}

DbStatus DbCreateBase(const char*, int*, int* baseOut) {
  *baseOut = 0;
  return 3;
}

DbStatus DbCloseBase() { return 3; }
