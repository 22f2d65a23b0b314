// Range checks of the exchange builder: names, kinds and small enumerated values that the
// builder's calls accept. Each returns 1 when the value is accepted and 0 otherwise; none
// reports anything, the calling builder routine does.
#pragma once

int EdiCheckName(const char* text, int length);
int EdiCheckReferenceType(int value);
int EdiCheckDimension(int value);
int EdiCheckOneOrTwo(int value);
int EdiCheckUpdateType(int value);
int EdiCheckCategory(char category);
int EdiCheckObjectKind(int value);
int EdiCheckRelationKind(int value);
int EdiCheckElementType(int value);
int EdiCheckSense(char sense);
