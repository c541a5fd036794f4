// The desktop keyring (QtKeychain) is reached through a library of its own,
// libvarnel-keyring.so, loaded when a password is first looked for, so that QtKeychain and the
// libraries it brings are not loaded at every start. This is its table of functions.
#pragma once

#include <QString>

#include <chrono>

namespace varnel {

inline constexpr const char* KeyringModuleFile = "libvarnel-keyring.so";
inline constexpr const char* KeyringModuleEntry = "varnel_keyring_module";

struct KeyringAnswer {
    enum class Outcome { Done, NotFound, Failed, TimedOut };
    Outcome outcome = Outcome::Failed;
    QString password;  // what a read found
    QString error;     // for Failed and TimedOut
    // A request still running at the time limit is let go and ends on its own.
};

// Each request runs to its end or to the time limit on a local event loop that keeps input
// events queued, under service "Varnel", never falling back to a plain settings file.
struct KeyringModule {
    KeyringAnswer (*read)(const QString& key, std::chrono::milliseconds limit);
    KeyringAnswer (*write)(const QString& key, const QString& password,
                           std::chrono::milliseconds limit);
    KeyringAnswer (*remove)(const QString& key, std::chrono::milliseconds limit);
};

// The table, the library loaded on the first call; nullptr when it cannot be loaded, and then
// error says why.
const KeyringModule* keyringModule(QString& error);

}  // namespace varnel
