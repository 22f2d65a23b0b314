// Why a conversion failed, inside: the error of a failed creation or write. The causes and the
// error are in imcod/imcod.h.
#pragma once

#include <string>

#include "imcod/imcod.h"

// A failed creation or write of file: disk full when the system says so, else cause.
ConvertError ConvertWriteError(ConvertCause cause, const std::string& file, int systemError);
