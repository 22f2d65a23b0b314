// Work base of the EDIGeO to FED direction: the only way objects are created in it. Objects are
// found by name, else created with a class and that name; a name used before its object is
// defined gets a placeholder "_TMP;" + name that the definition later takes over.
// Each function returns 0, or -9999 after reporting the failure through SesReportError.
// Nothing here reads metafiles or knows the parameter model.
#pragma once

// The object of that name, whatever its class; else a new object of workClass named so.
int EaFindOrCreate(const char* name, int workClass, int* objectOut);
// The object of that name; else the placeholder "_TMP;" + name; else a new object of workClass
// named "_TMP;" + name.
int EaFindOrPlaceholder(const char* name, int workClass, int* objectOut);
// The object of that name; else the placeholder "_TMP;" + name, renamed and given workClass;
// else a new object of workClass named so.
int EaDefineObject(const char* name, int workClass, int* objectOut);
