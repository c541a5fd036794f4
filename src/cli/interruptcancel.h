// Ctrl+C during a mail session is the Cancel button of the progress window: while an
// InterruptCancel lives, SIGINT only sets a flag that the session polls.
#pragma once

#include "mail/mailresult.h"

namespace varnel::cli {

class InterruptCancel {
  public:
    InterruptCancel();
    ~InterruptCancel();
    InterruptCancel(const InterruptCancel&) = delete;
    InterruptCancel& operator=(const InterruptCancel&) = delete;

  private:
    void (*m_old)(int) = nullptr;
};

// The progress channel of a session run by the tool: no steps to show, Cancel on Ctrl+C.
class InterruptProgress : public MailProgress {
  public:
    void step(MailStep) override {}
    bool cancelled() const override;
};

}  // namespace varnel::cli
