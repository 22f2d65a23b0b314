#include "session/ses.h"
