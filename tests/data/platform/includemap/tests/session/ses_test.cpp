#include "session/ses.h"
#include "session/session.h"
