#include "cache/cache.h"
#include "cache/qcapp.h"
#include "../qcapp.h"
