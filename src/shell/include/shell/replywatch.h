// The check for replies while the program runs: every few minutes (Mail Setup's Check for
// Replies; none by default) the inbox is read off the window thread, quietly, with the password
// the store already holds. A reply to the open game is told once (a question whether to play it
// now) and marked in the caption until it is fetched; it is applied only by Fetch Reply, when the
// player says so.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "app/fetchreply.h"

namespace varnel {

class Application;
class MainWindow;
class PasswordStore;

class ReplyWatch : public QObject {
    Q_OBJECT
  public:
    // `fetchReply` runs the Fetch Reply command (a Yes to the question). The references must
    // outlive the watch.
    ReplyWatch(Application& app, MainWindow& window, PasswordStore& passwords,
               std::function<void()> fetchReply);
    // Stops a check under way and waits for its thread.
    ~ReplyWatch() override;
    ReplyWatch(const ReplyWatch&) = delete;
    ReplyWatch& operator=(const ReplyWatch&) = delete;

    // Reads the minutes of the account and sets the timer anew; an empty or 0 stops it.
    void restart();
    // Starts a check now, unless one is under way or nothing can be checked quietly (no
    // opponent, no password at hand, a login without encryption not allowed in this run).
    // True when one started.
    bool checkNow();

    bool checking() const { return m_worker.joinable(); }
    int intervalMinutes() const { return m_minutes; }

    // The text of the question, for the reply found.
    static std::string questionText(const std::string& from, std::size_t halfMoves);

  Q_SIGNALS:
    // A check came back (whatever it found) and its result was looked at.
    void checked();

  private:
    struct Found;

    // Reads the inbox for found->plan on the worker thread; finished() takes it up.
    void startReading(std::shared_ptr<Found> found);
    void finished(std::shared_ptr<Found> found);
    // The next reading, of the mails older than those found, when none continued the game and
    // older ones may; false when there is none to make.
    bool readFurtherBack(const Found& found);
    // Asks about the reply found, once the window is free for a question.
    void tellWhenFree();

    Application& m_app;
    MainWindow& m_window;
    PasswordStore& m_passwords;
    std::function<void()> m_fetchReply;
    QTimer m_timer;
    QTimer m_tellLater;
    int m_minutes = 0;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    FetchedMailCache m_cache;
    // The replies told in this run, by UIDVALIDITY and UID.
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_told;
    // The reply waiting to be told.
    std::string m_tellFrom;
    std::size_t m_tellHalfMoves = 0;
    bool m_tellPending = false;
};

}  // namespace varnel
