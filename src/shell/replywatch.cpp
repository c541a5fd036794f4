#include "shell/replywatch.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <variant>

#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/passwordstore.h"

namespace varnel {

namespace {

// How often a reply found while the window was busy is tried to be told again.
constexpr int TellRetryMilliseconds = 1000;

// The channel of a check nobody watches: no steps to show, Cancel when the watch ends.
class QuietProgress : public MailProgress {
  public:
    explicit QuietProgress(const std::atomic<bool>& stop) : m_stop(stop) {}
    void step(MailStep) override {}
    bool cancelled() const override { return m_stop.load(); }

  private:
    const std::atomic<bool>& m_stop;
};

bool sameSearch(const FetchPlan& a, const FetchPlan& b) {
    return a.inboxKey == b.inboxKey && a.search.from == b.search.from &&
           a.search.subject == b.search.subject;
}

}  // namespace

struct ReplyWatch::Found {
    FetchPlan plan;
    InboxReading reading;
    // Which reading of this check it is: 0 the newest mails, then further back.
    std::size_t round = 0;
};

ReplyWatch::ReplyWatch(Application& app, MainWindow& window, PasswordStore& passwords,
                       std::function<void()> fetchReply)
    : m_app(app), m_window(window), m_passwords(passwords), m_fetchReply(std::move(fetchReply)) {
    connect(&m_timer, &QTimer::timeout, this, [this] { checkNow(); });
    m_tellLater.setInterval(TellRetryMilliseconds);
    connect(&m_tellLater, &QTimer::timeout, this, &ReplyWatch::tellWhenFree);
    restart();
}

ReplyWatch::~ReplyWatch() {
    m_stop = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void ReplyWatch::restart() {
    m_minutes = static_cast<int>(m_app.MailAccount.CheckMinutes.orUsual(0).value_or(0));
    if (m_minutes > 0) {
        m_timer.start(m_minutes * 60 * 1000);
    } else {
        m_timer.stop();
    }
}

bool ReplyWatch::checkNow() {
    if (m_worker.joinable()) {
        return false;
    }
    FetchContext context{m_app.game(), m_window, m_app.settings(),       m_app.MailAccount, {},
                         {},           {},       &m_app.unsavedReplies()};
    std::variant<FetchPlan, std::string> planned = planFetch(context);
    FetchPlan* plan = std::get_if<FetchPlan>(&planned);
    if (plan == nullptr) {
        // Nothing to look for: no reply can be waiting.
        m_window.setReplyWaiting(false);
        return false;
    }
    const MailAccount& incoming = plan->incoming;
    if (!incoming.Login.empty()) {
        // Nobody is asked anything: a question or a prompt in the middle of play, for a check
        // the player did not start, would be a surprise.
        if (incoming.Security == MailSecurity::None && !m_passwords.mayGoInClear(incoming)) {
            return false;
        }
        const std::optional<QString> password = m_passwords.find(incoming);
        if (!password) {
            return false;
        }
        plan->request.password = password->toStdString();
    }
    plan->search.known = m_cache.known(*plan);
    auto found = std::make_shared<Found>();
    found->plan = std::move(*plan);
    startReading(found);
    return true;
}

void ReplyWatch::startReading(std::shared_ptr<Found> found) {
    m_stop = false;
    m_worker = std::thread([this, found] {
        QuietProgress progress(m_stop);
        found->reading = runFetch(found->plan, progress);
        std::string& password = found->plan.request.password;
        std::fill(password.begin(), password.end(), '\0');
        password.clear();
        QMetaObject::invokeMethod(
            this, [this, found] { finished(found); }, Qt::QueuedConnection);
    });
}

bool ReplyWatch::readFurtherBack(const Found& found) {
    if (!found.reading.more || found.reading.found.empty() || found.round + 1 >= MaxFetchRounds) {
        return false;
    }
    auto next = std::make_shared<Found>();
    next->plan = found.plan;
    next->round = found.round + 1;
    if (next->plan.search.uidValidity != found.reading.uidValidity) {
        // Renumbered since the mails were handled: their UIDs name nothing here.
        next->plan.search.uidValidity = found.reading.uidValidity;
        next->plan.search.handled.clear();
    }
    next->plan.search.below = found.reading.found.back();
    next->plan.search.known = m_cache.known(next->plan);
    // The worker wiped the password of the reading before; it is asked for again as quietly.
    if (!next->plan.incoming.Login.empty()) {
        const std::optional<QString> password = m_passwords.find(next->plan.incoming);
        if (!password) {
            return false;
        }
        next->plan.request.password = password->toStdString();
    }
    startReading(next);
    return true;
}

void ReplyWatch::finished(std::shared_ptr<Found> found) {
    if (m_worker.joinable()) {
        m_worker.join();
    }
    FetchContext context{m_app.game(), m_window, m_app.settings(),       m_app.MailAccount, {},
                         {},           {},       &m_app.unsavedReplies()};
    const std::variant<FetchPlan, std::string> now = planFetch(context);
    const FetchPlan* plan = std::get_if<FetchPlan>(&now);
    // A failed check tells nothing: the next one may get through. A check for a game that is
    // no longer the open one says nothing of this one.
    if (found->reading.result.errorNumber == 0 && plan != nullptr &&
        sameSearch(*plan, found->plan)) {
        const std::vector<InboxMail> mails = m_cache.take(found->plan, found->reading);
        // Judged against the game as it stands now, which may have changed meanwhile.
        const std::optional<ReplyChoice> choice = chooseReply(context, found->plan, mails);
        // A few chatty mails must not hide the reply: as Fetch Reply does, the check looks
        // further back, a reading at a time, until a mail continues the game or none is left.
        if (!choice && !m_stop && readFurtherBack(*found)) {
            return;
        }
        m_window.setReplyWaiting(choice.has_value());
        if (choice && m_told.insert({found->reading.uidValidity, choice->uid}).second) {
            m_tellFrom = found->plan.search.from;
            m_tellHalfMoves = choice->added;
            m_tellPending = true;
            tellWhenFree();
        }
    }
    Q_EMIT checked();
}

std::string ReplyWatch::questionText(const std::string& from, std::size_t halfMoves) {
    return "A reply to this game has arrived from " + from + ", with " + std::to_string(halfMoves) +
           " new half-move" + (halfMoves == 1 ? "" : "s") +
           ". Play it now? (Fetch Reply plays it later too.)";
}

void ReplyWatch::tellWhenFree() {
    if (!m_tellPending) {
        m_tellLater.stop();
        return;
    }
    // Never over another window, nor while a piece is in the hand.
    if (QApplication::activeModalWidget() != nullptr || m_app.game().board.hold() ||
        !m_window.isVisible()) {
        m_tellLater.start();
        return;
    }
    m_tellLater.stop();
    m_tellPending = false;
    QMessageBox question(QMessageBox::Question, QStringLiteral("Varnel"),
                         QString::fromStdString(questionText(m_tellFrom, m_tellHalfMoves)),
                         QMessageBox::Yes | QMessageBox::No, &m_window);
    question.setObjectName(QStringLiteral("frmReplyArrived"));
    question.setDefaultButton(QMessageBox::Yes);
    if (question.exec() == QMessageBox::Yes && m_fetchReply) {
        m_fetchReply();
    }
}

}  // namespace varnel
