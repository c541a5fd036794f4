// Times a desktop program's start as the X server sees it: started, then its top-level window
// mapped (the MapNotify of a window whose _NET_WM_PID is the program's), then idle (its threads
// have used no processor time for a while, read from /proc/PID/task/*/schedstat, which costs a
// few microseconds a look), and the resident memory once idle. The program is ended afterwards.
//   start_watch [--quiet MS] [--maps FILE] -- PROGRAM [ARGUMENTS...]
// Prints one line: "mapped_ms idle_ms cpu_ms rss_kb WIDTHxHEIGHT" (the window's size). With --maps
// the program is stopped the moment its window is mapped and the shared libraries it has mapped by
// then are written to FILE (the times of such a run are not meant to be compared).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - start).count();
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "start_watch: %s\n", why.c_str());
    std::exit(2);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
        &std::free);
    if (!reply) {
        fail(std::string("no atom ") + name);
    }
    return reply->atom;
}

// The _NET_WM_PID of a window, or -1.
long windowPid(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) {
        return -1;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// The processor time of all the threads of pid in nanoseconds.
unsigned long long cpuNanoseconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    unsigned long long total = 0;
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return 0;
    }
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string path = tasks + "/" + entry->d_name + "/schedstat";
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        char text[128] = {};
        const ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        if (n > 0) {
            total += std::strtoull(text, nullptr, 10);
        }
    }
    closedir(dir);
    return total;
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

void writeMappedLibraries(pid_t pid, const std::string& file) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
            libraries.insert(line.substr(slash));
        }
    }
    std::ofstream out(file);
    for (const std::string& library : libraries) {
        out << library << '\n';
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    int quietMs = 250;
    std::string mapsFile;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string a = argv[first];
        if (a == "--quiet" && first + 1 < argc) {
            quietMs = std::atoi(argv[++first]);
        } else if (a == "--maps" && first + 1 < argc) {
            mapsFile = argv[++first];
        } else if (a == "--") {
            ++first;
            break;
        } else {
            fail("usage: start_watch [--quiet MS] [--maps FILE] -- PROGRAM [ARGUMENTS...]");
        }
    }
    if (first >= argc) {
        fail("no program named");
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        fail("cannot reach the X server");
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    if (posix_spawn(&pid, argv[first], &actions, nullptr, argv + first, environ) != 0) {
        fail(std::string("cannot start ") + argv[first]);
    }

    // The map of the program's own top-level window.
    Clock::time_point mapped{};
    xcb_window_t window = 0;
    pollfd watch{xcb_get_file_descriptor(c), POLLIN, 0};
    while (mapped == Clock::time_point{}) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (event == nullptr) {
            if (xcb_connection_has_error(c)) {
                fail("lost the X server");
            }
            if (poll(&watch, 1, 30000) <= 0) {
                kill(pid, SIGKILL);
                fail("no window within 30 s");
            }
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const Clock::time_point t = Clock::now();
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (!map->override_redirect && windowPid(c, map->window, pidAtom) == pid) {
                mapped = t;
                window = map->window;
            }
        }
        std::free(event);
    }
    if (!mapsFile.empty()) {
        kill(pid, SIGSTOP);
        writeMappedLibraries(pid, mapsFile);
        kill(pid, SIGCONT);
    }

    // Idle: no processor time used for quietMs; the moment is that of the last use seen.
    unsigned long long cpu = cpuNanoseconds(pid);
    Clock::time_point lastBusy = Clock::now();
    while (millisecondsSince(lastBusy, Clock::now()) < quietMs) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const unsigned long long now = cpuNanoseconds(pid);
        if (now != cpu) {
            cpu = now;
            lastBusy = Clock::now();
        }
    }
    const long rss = residentKilobytes(pid);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    std::printf("%.2f %.2f %.2f %ld %dx%d\n", millisecondsSince(start, mapped),
                millisecondsSince(start, lastBusy), static_cast<double>(cpu) / 1e6, rss,
                geometry ? geometry->width : 0, geometry ? geometry->height : 0);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    xcb_disconnect(c);
    return 0;
}
