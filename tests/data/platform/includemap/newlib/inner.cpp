#include "newlib/inner.h"
