// A password held in memory: kept out of core files, wiped where it was kept, and no TLS keys
// written behind the user's back. Both programs use it.
#pragma once

#include <string>

namespace varnel {

// From now on the process writes no core file and lets no other process of the user read its
// memory (PR_SET_DUMPABLE 0, the core file limit 0): called once a password is in memory, since
// a crash would otherwise write it to the disk. Stays so for the rest of the run.
void keepSecretsOutOfCoreFiles();

// Overwrites the text, and what its buffer holds beyond it (a string moved from keeps its
// bytes there), before its memory is given back, then empties it.
void wipeSecret(std::string& secret);

// Takes SSLKEYLOGFILE out of the environment, before any TLS library reads it: set, it would
// make the TLS library write the session keys of every mail session, and with them the
// password, into that file. True when it was set.
bool dropTlsKeyLogFile();

}  // namespace varnel
