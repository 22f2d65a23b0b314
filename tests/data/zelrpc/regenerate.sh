#!/bin/sh
# Rewrites the zelrpcc golden outputs from full.idl with a built zelrpcc:
#   tests/data/zelrpc/regenerate.sh build-asan/zelrpc/compiler/zelrpcc
# Each output was then read against the generation rules by hand (procedure numbers continuing
# across service bases, member order from the last section to the first, leading fields
# reversed, stub and proxy texts, KEL keywords of both languages) before it was committed.
# The output file names matter: a C++ header's guard is made from its own base name.
set -e
zelrpcc=$(realpath "$1")
cd "$(dirname "$0")"
"$zelrpcc" -c++ -server full.idl -o full_server.h
"$zelrpcc" -c++ -client full.idl -o full_client.h
"$zelrpcc" -c++ -client -notconnected full.idl -o full_client_nc.h
"$zelrpcc" -norva -server full.idl -o full_server_fr.kel 2>/dev/null
"$zelrpcc" -norva -server -l EN full.idl -o full_server_en.kel 2>/dev/null
"$zelrpcc" -norva -client full.idl -o full_client_fr.kel 2>/dev/null
"$zelrpcc" -norva -client -l EN -notconnected full.idl -o full_client_en_nc.kel 2>/dev/null
