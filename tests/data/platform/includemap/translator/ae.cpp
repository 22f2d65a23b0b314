#include <vector>

#include "session/session.h"
#include "session/ses.h"
#include <session/ses.h>
#include "ses.h"
#include "../edigeo/mtfl.h"
#include "translator/../cache/qcapp.h"
#include "newlib/inner.h"
#include "translator/ae.h"
