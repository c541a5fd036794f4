#include "interruptcancel.h"

#include <atomic>
#include <csignal>

namespace varnel::cli {

namespace {

// A signal handler may only touch a lock-free atomic; one run of the tool has one session at a
// time.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

}  // namespace

InterruptCancel::InterruptCancel() {
    interrupted.store(false);
    m_old = std::signal(SIGINT, onInterrupt);
}

InterruptCancel::~InterruptCancel() {
    std::signal(SIGINT, m_old == SIG_ERR ? SIG_DFL : m_old);
}

bool InterruptProgress::cancelled() const {
    return interrupted.load();
}

}  // namespace varnel::cli
