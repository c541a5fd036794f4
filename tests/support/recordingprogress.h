// The progress channel of a mail session as a test sees it: the steps reported, from which thread,
// and a Cancel button the test presses by a condition it gives.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mail/mailresult.h"

namespace varnel::testing {

class RecordingProgress : public MailProgress {
  public:
    // Polled as the Cancel button, from the session's thread.
    std::function<bool()> cancelWhen;

    void step(MailStep step) override {
        static const char* const names[] = {"looking up", "connecting", "sending",
                                            "checking",   "fetching",   "marking"};
        std::lock_guard lock(m_mutex);
        m_steps.push_back(names[static_cast<int>(step)]);
    }
    bool cancelled() const override { return cancelWhen && cancelWhen(); }

    std::vector<std::string> steps() const {
        std::lock_guard lock(m_mutex);
        return m_steps;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_steps;
};

}  // namespace varnel::testing
