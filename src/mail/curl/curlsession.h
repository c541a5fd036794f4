// What the SMTP and the IMAP session hand libcurl alike: the library set up once, handles freed
// with their owners, a connection pinned to the address already looked up, and the callbacks
// through which a session follows the commands, reads the server's lines and stops.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace varnel {

// curl_global_init, once a run, from any thread, with an allocator that overwrites every block
// before it gives it back: libcurl keeps its own copies of the login's password (the option,
// the command that carries it), and none of them may linger in freed memory.
void initialiseCurl();

struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// The connection to the address already found (`pin`, "host:port:address"), by the protocols
// named ("smtp,smtps"), never through a proxy from the environment, which may not stand between
// the program and the server it named, and without signals.
void pinConnection(CURL* handle, const char* protocols, curl_slist* pin);

// A session as libcurl's callbacks reach it: Session has
//   bool takeServerBytes(std::string_view)   the server's lines as libcurl reads them; false
//                                            ends the transfer
//   void takeCommandBytes(std::string_view)  the commands libcurl sends, from its trace
//   bool shouldStop()                        polled while libcurl waits
// and may have void takeTraceText(std::string_view) for libcurl's own remarks in the trace.
// Only the commands and those remarks are looked at: the trace holds the credentials of the
// login, and everything else of it is passed over unread.
template <typename Session>
struct SessionCallbacks {
    static size_t onServerBytes(char* data, size_t size, size_t count, void* self) {
        const size_t length = size * count;
        return static_cast<Session*>(self)->takeServerBytes(std::string_view(data, length)) ? length
                                                                                            : 0;
    }
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Session*>(self)->shouldStop() ? 1 : 0;
    }
    static int onTrace(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        auto* session = static_cast<Session*>(self);
        if (type == CURLINFO_HEADER_OUT) {
            session->takeCommandBytes(std::string_view(data, size));
        } else if constexpr (requires { session->takeTraceText(std::string_view()); }) {
            if (type == CURLINFO_TEXT) {
                session->takeTraceText(std::string_view(data, size));
            }
        }
        return 0;
    }
};

// Hands `session` the trace, the server's lines and the progress of `handle`.
template <typename Session>
void followSession(CURL* handle, Session& session) {
    using Callbacks = SessionCallbacks<Session>;
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &Callbacks::onTrace);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &session);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Callbacks::onServerBytes);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &session);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Callbacks::onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &session);
}

}  // namespace varnel
