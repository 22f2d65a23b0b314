#include "session/session.h"
#include "session/ses.h"
