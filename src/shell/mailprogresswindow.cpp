#include "shell/mailprogresswindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <thread>

#include "shell/centerwindow.h"

namespace varnel {

// What the sending thread holds of the window: steps are posted to the window thread, the cancel
// request is read from the atomic flag. The window outlives the thread (run joins it).
class MailProgressWindow::Channel : public MailProgress {
  public:
    explicit Channel(MailProgressWindow& window) : m_window(window) {}

    void step(MailStep step) override {
        MailProgressWindow* window = &m_window;
        QMetaObject::invokeMethod(
            window, [window, step] { window->showStep(step); }, Qt::QueuedConnection);
    }

    bool cancelled() const override { return m_window.m_cancelled.load(); }

  private:
    MailProgressWindow& m_window;
};

MailProgressWindow::MailProgressWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMailProgress"));
    setWindowTitle(QStringLiteral("Sending Mail"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    m_step = new QLabel(stepText(MailStep::LookingUp), this);
    m_step->setObjectName(QStringLiteral("lblStep"));
    m_step->setMinimumWidth(m_step->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);

    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &MailProgressWindow::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_step);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

MailProgressWindow::~MailProgressWindow() = default;

QString MailProgressWindow::stepText(MailStep step) {
    switch (step) {
        case MailStep::LookingUp:
            return QStringLiteral("Looking up the mail server...");
        case MailStep::Connecting:
            return QStringLiteral("Connecting to the mail server...");
        case MailStep::Sending:
            return QStringLiteral("Sending the mail...");
        case MailStep::Checking:
            return QStringLiteral("Looking for the reply in the inbox...");
        case MailStep::Fetching:
            return QStringLiteral("Fetching the mail...");
        case MailStep::Marking:
            return QStringLiteral("Marking the reply as read...");
    }
    return QString();
}

MailResult MailProgressWindow::run(const std::function<MailResult(MailProgress&)>& task) {
    m_cancelled = false;
    m_taskEnded = false;
    m_cancel->setEnabled(true);
    m_step->setText(stepText(MailStep::LookingUp));

    Channel channel(*this);
    MailResult result;
    std::thread worker([&] {
        try {
            result = task(channel);
        } catch (const std::exception& e) {
            result = MailResult{-1, std::string("The mail could not be sent: ") + e.what(), false};
        } catch (...) {
            result = MailResult{-1, "The mail could not be sent.", false};
        }
        QMetaObject::invokeMethod(
            this, [this] { taskEnded(); }, Qt::QueuedConnection);
    });
    // The window closes only through taskEnded; a close from elsewhere opens it again, so that
    // nothing runs on with the thread still going.
    while (!m_taskEnded) {
        exec();
    }
    worker.join();
    return result;
}

void MailProgressWindow::showStep(MailStep step) {
    if (!m_cancelled) {
        m_step->setText(stepText(step));
    }
}

void MailProgressWindow::taskEnded() {
    m_taskEnded = true;
    done(QDialog::Accepted);
}

void MailProgressWindow::reject() {
    // Escape and the close button come here as well as Cancel. While the task runs they only set
    // the flag, and the dialog stays until the task returns.
    if (m_taskEnded) {
        QDialog::reject();
        return;
    }
    m_cancelled = true;
    m_cancel->setEnabled(false);
    m_step->setText(QStringLiteral("Cancelling..."));
}

void MailProgressWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing centres the window, so opening it again in the loop of run leaves it
    // where the user moved it.
    if (!m_centred) {
        m_centred = true;
        centerWindow(this);
    }
}

}  // namespace varnel
