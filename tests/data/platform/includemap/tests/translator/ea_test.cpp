#include "edigeo/mtfl.h"
#include "translator/ae.h"
