// zelrpcc: the interface compiler of the socket RPC framework.
#include "zelrpc/compiler/driver.h"

int main(int argc, char** argv) { return RpccMain(argc, argv); }
