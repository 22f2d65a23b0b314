#include "cache/qcapp.h"
