// Start-up measured from outside, on an X display with a window manager: from starting a program
// until its window is mapped. Five figures, taken in turn in every round so that all see the same
// machine: `exiftool -ver` alone, a bare Qt window (the yardstick), the viewer, the viewer beside a
// stand-in ExifTool that answers at once (Qt's start-up and the viewer's own work), and loading
// Qt's libraries alone.
//   startup_timing VIEWER BARE_WINDOW [RUNS]      (with DISPLAY set and a window manager running)
#include "version.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts `command` with its output discarded; `path` replaces PATH when given.
pid_t spawn(const std::vector<std::string> &command, const std::optional<std::string> &path = std::nullopt)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        if (path)
            setenv("PATH", path->c_str(), 1);
        std::vector<char *> argv;
        for (const std::string &part : command)
            argv.push_back(const_cast<char *>(part.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

class MapWatcher {
public:
    explicit MapWatcher(Display *display)
        : display_(display)
        , root_(DefaultRootWindow(display))
        , pid_atom_(XInternAtom(display, "_NET_WM_PID", False))
    {
        // New top-level windows (the programs' own, or the window manager's frames) and their maps.
        XSelectInput(display_, root_, SubstructureNotifyMask);
    }

    // Milliseconds from `start` until a window of `pid` titled `title` is viewable; -1 after 30 s.
    double wait_until_mapped(pid_t pid, const char *title, Clock::time_point start)
    {
        auto next_search = Clock::now();
        while (ms_since(start) < 30000) {
            bool news = false;
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == CreateNotify) // hear its title, its map and its reparenting
                    XSelectInput(display_, event.xcreatewindow.window, StructureNotifyMask | PropertyChangeMask);
                news = true;
            }
            // A search at every event, and every few milliseconds for what no event told.
            if (news || Clock::now() >= next_search) {
                if (viewable_window(root_, pid, title))
                    return ms_since(start);
                next_search = Clock::now() + std::chrono::milliseconds(5);
            }
            pollfd x { ConnectionNumber(display_), POLLIN, 0 };
            poll(&x, 1, 1);
        }
        return -1;
    }

private:
    bool viewable_window(Window window, pid_t pid, const char *title)
    {
        if (window != root_ && belongs_to(window, pid, title)) {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (XQueryTree(display_, window, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i)
                found = viewable_window(children[i], pid, title);
            XFree(children);
        }
        return found;
    }

    bool belongs_to(Window window, pid_t pid, const char *title)
    {
        char *name = nullptr;
        if (!XFetchName(display_, window, &name) || name == nullptr)
            return false;
        const bool named = std::strcmp(name, title) == 0;
        XFree(name);
        if (!named)
            return false;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char *value = nullptr;
        bool ours = false;
        if (XGetWindowProperty(
                display_, window, pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &value)
                == Success
            && value != nullptr) {
            ours = items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long *>(value)) == pid;
            XFree(value);
        }
        return ours;
    }

    Display *display_;
    Window root_;
    Atom pid_atom_;
};

// Windows come and go while they are searched: a window gone in the meantime is no error.
int ignore_x_error(Display *, XErrorEvent *) { return 0; }

double resident_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6);
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_timing VIEWER BARE_WINDOW [RUNS]\n");
        return 2;
    }
    const std::string viewer_program = argv[1], bare_program = argv[2];
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 11);
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_timing: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignore_x_error);
    MapWatcher watcher(display);

    // An exiftool that answers the probe at once, first on PATH.
    char stand_in_dir[] = "/tmp/startup_timing.XXXXXX";
    if (mkdtemp(stand_in_dir) == nullptr) {
        std::perror("startup_timing: mkdtemp");
        return 2;
    }
    const std::filesystem::path stand_in = std::filesystem::path(stand_in_dir) / "exiftool";
    std::ofstream(stand_in) << "#!/bin/sh\necho 12.57\n";
    std::filesystem::permissions(stand_in, std::filesystem::perms::owner_all);
    const char *inherited_path = std::getenv("PATH");
    const std::string stand_in_path
        = std::string(stand_in_dir) + ":" + (inherited_path != nullptr ? inherited_path : "/usr/bin:/bin");

    std::vector<double> exiftool, libraries, bare, viewer, viewer_stand_in, resident;
    bool failed = false;
    const auto window_run = [&](std::vector<double> &into, const std::string &program, const char *title,
                                const std::optional<std::string> &path, bool note_memory) {
        const auto start = Clock::now();
        const pid_t pid = spawn({ program }, path);
        const double ms = watcher.wait_until_mapped(pid, title, start);
        failed = failed || ms < 0;
        into.push_back(ms);
        if (note_memory) {
            usleep(300000); // settled, then its resident memory
            resident.push_back(resident_kb(pid));
        }
        stop(pid);
    };
    const std::string viewer_title = "Kestrova (v" + std::to_string(kestrova::version_major) + ")";
    const std::vector<std::function<void()>> measures {
        [&] {
            const auto start = Clock::now();
            waitpid(spawn({ "exiftool", "-ver" }), nullptr, 0);
            exiftool.push_back(ms_since(start));
        },
        [&] {
            const auto start = Clock::now();
            waitpid(spawn({ bare_program, "--end-at-main" }), nullptr, 0);
            libraries.push_back(ms_since(start));
        },
        [&] { window_run(bare, bare_program, "Bare window", std::nullopt, false); },
        [&] { window_run(viewer, viewer_program, viewer_title.c_str(), std::nullopt, true); },
        [&] { window_run(viewer_stand_in, viewer_program, viewer_title.c_str(), stand_in_path, false); },
    };
    for (int i = 0; i < runs; ++i) // each round starts with the next one, so none always runs first
        for (std::size_t j = 0; j < measures.size(); ++j)
            measures[(static_cast<std::size_t>(i) + j) % measures.size()]();
    std::filesystem::remove_all(stand_in_dir);
    XCloseDisplay(display);
    if (failed) {
        std::fprintf(stderr, "startup_timing: a window was not mapped within 30 s\n");
        return 1;
    }

    const double e = median(exiftool), l = median(libraries), b = median(bare), v = median(viewer),
                 s = median(viewer_stand_in);
    std::printf("start-up to the window mapped, medians of %d alternated runs:\n", runs);
    std::printf("  exiftool -ver %.1f ms   bare Qt window %.1f ms   viewer %.1f ms\n", e, b, v);
    std::printf("  margin: viewer - max(bare Qt window, exiftool -ver) = %+.1f ms\n", v - std::max(e, b));
    std::printf("  beside it: the viewer with an exiftool that answers at once %.1f ms; Qt's libraries loaded (a Qt\n"
                "  program that ends as main begins, before which nothing can start ExifTool) %.1f ms, so the\n"
                "  viewer's floor is that + exiftool -ver = %.1f ms\n",
        s, l, l + e);
    std::printf("memory: viewer idle after start-up %.0f kB resident\n", median(resident));
    return 0;
}
