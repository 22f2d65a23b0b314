// The SQLite base behind the upstream stand-in server: objects (type, name, father and son rank,
// values, data, two dates), their symmetric relations, the base settings, the class ranges and
// class slots, the name slots, the accounts allowed to log in, and the per-session bookkeeping
// (sessions, writability locks, the log of written objects). One UpStore per connection; every
// statement binds its arguments, no SQL is ever built from a client's words. A base is created
// (with its tables) only when asked; opening one that is missing fails. Bookkeeping rows
// (sessions) are written without waiting for the disk; a commit of the base's data still is. A
// base held by another connection is retried for the busy time given at opening. Failures throw
// UpStoreError; nothing prints.
//
// Tables (created when missing):
//   setting(key TEXT PRIMARY KEY, value INTEGER, text TEXT)  base_name, scale100, window_x0,
//       window_y0, window_x1, window_y1, value70, value15, next_id
//   account(name TEXT PRIMARY KEY)
//   object(id INTEGER PRIMARY KEY, type, name, father, son_rank, vals BLOB, data BLOB,
//       date1 BLOB, date2 BLOB, classno)     words as little-endian 32-bit BLOBs
//   relation(rank INTEGER PRIMARY KEY, id, kind, other)
//   classrange(rank INTEGER PRIMARY KEY, first_slot, size)   first_slot counts from 1
//   classslot(slot INTEGER PRIMARY KEY, id)                  slot counts from 0
//   nameslot(slot INTEGER PRIMARY KEY, name TEXT)
//   session(sid INTEGER PRIMARY KEY, seen)   rows of earlier runs only: sessions live in memory
//   lock(id INTEGER PRIMARY KEY, sid)
//   change(seq INTEGER PRIMARY KEY, id, sid, value)
//
// The base's class and its types are in platform/upstream/upstream.h.
#pragma once

#include "platform/upstream/upstream.h"

// The type of the objects that NextId passes over.
constexpr std::int32_t UpTypeReserved = 1042;
