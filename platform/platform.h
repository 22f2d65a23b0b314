// The readers that several subsystems share, as their callers see them: message catalogues,
// language resource files, the services database and the administration directory, the answers
// every program gives to --help and --version, the probe of the display, and the conversion of
// what a program tells the user into the locale's charset. Each reader reads its file when asked
// and gives a failure back as a result, never on a stream. This library depends on nothing else
// of ours.
#pragma once

#include "platform/admdir.h"
#include "platform/display.h"
#include "platform/msg.h"
#include "platform/progcli.h"
#include "platform/resfile.h"
#include "platform/services.h"
#include "platform/usertext.h"
