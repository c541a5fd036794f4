#include "mail/secrets.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>

namespace varnel {

void keepSecretsOutOfCoreFiles() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    rlimit none{};
    if (::getrlimit(RLIMIT_CORE, &none) == 0) {
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &none);
    }
}

void wipeSecret(std::string& secret) {
    // The whole buffer: a string moved from, or made shorter, keeps old bytes past its end.
    secret.resize(secret.capacity());
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) {
        p[i] = '\0';
    }
    secret.clear();
}

bool dropTlsKeyLogFile() {
    if (std::getenv("SSLKEYLOGFILE") == nullptr) {
        return false;
    }
    ::unsetenv("SSLKEYLOGFILE");
    return true;
}

}  // namespace varnel
