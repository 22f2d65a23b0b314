// Reading an interface description: the text is copied to an output with svc_class and
// svc_struct written as class and struct and the server glue inserted at each class's braces,
// and the declarations fill the program model (model.h), which the parse empties first.
// A syntax error is recorded, never printed: the caller decides how to report it.
#pragma once

#include <cstdio>
#include <string>

// Parses the input; the copy goes to out. Returns 0, or 1 with the recorded error text
// ("name:line: syntax error\n") in error.
int IdlParse(std::FILE* in, const std::string& inputName, std::FILE* out, std::string& error);
