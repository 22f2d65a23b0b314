#include "edigeo/mtfl.h"
