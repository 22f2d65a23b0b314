#include "lib/lib.h"

int main() {
  Counter counter;
  return Count(counter);
}
