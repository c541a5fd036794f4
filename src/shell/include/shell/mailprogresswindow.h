// The progress window of a mail being sent: a modal window that shows the step of a task running
// off the window thread, with a Cancel button that asks the task to stop. The window closes when
// the task has returned, never before, so the task's result is always there to show.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>

#include "mail/mailresult.h"

class QLabel;
class QPushButton;

namespace varnel {

class MailProgressWindow : public QDialog {
    Q_OBJECT
  public:
    explicit MailProgressWindow(QWidget* parent = nullptr);
    ~MailProgressWindow() override;

    // Runs `task` on a thread of its own, shows the window modally until the task returns, and
    // returns its result. The task reaches the window only through the MailProgress it is given.
    MailResult run(const std::function<MailResult(MailProgress&)>& task);

    // The text shown for each step.
    static QString stepText(MailStep step);

    // True once Cancel (the button, Escape or the close box) was used.
    bool cancelRequested() const { return m_cancelled.load(); }

    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    class Channel;

    void showStep(MailStep step);
    void taskEnded();

    QLabel* m_step;
    QPushButton* m_cancel;
    std::atomic<bool> m_cancelled{false};
    bool m_taskEnded = false;
    bool m_centred = false;
};

}  // namespace varnel
