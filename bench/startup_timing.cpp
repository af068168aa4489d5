// Start-up measured from outside, on an X display with a window manager: from starting a program
// until its window is mapped. Five figures, taken in turn in every round so that all see the same
// machine: `exiftool -ver` alone, a bare Qt window (the yardstick), the viewer, the viewer beside a
// stand-in ExifTool that answers at once (Qt's start-up and the viewer's own work), and loading
// Qt's libraries alone. With PHOTO, two more: the viewer started with the photo until its window
// shows the photo's rows, and ExifTool's bare extraction of the photo, the yardstick beside the
// bare Qt window.
//   startup_timing VIEWER BARE_WINDOW [RUNS [PHOTO]]      (with DISPLAY set and a window manager running)
#include "version.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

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
#include <utility>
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

// Where the viewer's window, at its full 800 x 700, shows the first row of its tree: the text of
// that row, right of its branch arrow, below the tree's header.
constexpr int first_row_left = 36, first_row_top = 228, first_row_width = 264, first_row_height = 24;

class MapWatcher {
public:
    explicit MapWatcher(Display *display)
        : display_(display)
        , root_(DefaultRootWindow(display))
        , pid_atom_(XInternAtom(display, "_NET_WM_PID", False))
    {
        // New top-level windows (the programs' own, or the window manager's frames) and their maps.
        XSelectInput(display_, root_, SubstructureNotifyMask);
        int error_base = 0;
        if (!XDamageQueryExtension(display_, &damage_event_base_, &error_base))
            damage_event_base_ = -1;
    }

    // Milliseconds from `start` until a window of `pid` titled `title` is viewable; -1 after 30 s.
    double wait_until_mapped(pid_t pid, const char *title, Clock::time_point start)
    {
        return wait_for(start, [&] { return viewable_window(root_, pid, title) != None; });
    }

    // Milliseconds from `start` until a window of `pid` titled `title` shows rows in its tree, as
    // the viewer's window does once it has shown a file's tags; -1 after 30 s or without the X
    // server's Damage extension, which tells when the window is painted.
    double wait_until_rows_shown(pid_t pid, const char *title, Clock::time_point start)
    {
        if (damage_event_base_ < 0)
            return -1;
        Window window = None;
        Damage damage = None;
        bool painted = true; // looked at as soon as it is found
        const double ms = wait_for(
            start,
            [&] {
                if (window == None) {
                    window = viewable_window(root_, pid, title);
                    if (window != None)
                        damage = XDamageCreate(display_, window, XDamageReportNonEmpty);
                }
                if (window == None || !std::exchange(painted, false))
                    return false;
                return shows_a_row(window);
            },
            [&](const XEvent &event) {
                if (damage != None && event.type == damage_event_base_ + XDamageNotify) {
                    XDamageSubtract(display_, damage, None, None);
                    painted = true;
                }
            });
        if (damage != None)
            XDamageDestroy(display_, damage);
        return ms;
    }

private:
    // Milliseconds from `start` until `reached` is true, asked at every X event (each also given to
    // `heard`) and every few milliseconds for what no event told; -1 after 30 s.
    double wait_for(Clock::time_point start, const std::function<bool()> &reached,
        const std::function<void(const XEvent &)> &heard = {})
    {
        auto next_search = Clock::now();
        while (ms_since(start) < 30000) {
            bool news = false;
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == CreateNotify) // hear its title, its map and its reparenting
                    XSelectInput(display_, event.xcreatewindow.window, StructureNotifyMask | PropertyChangeMask);
                if (heard)
                    heard(event);
                news = true;
            }
            if (news || Clock::now() >= next_search) {
                if (reached())
                    return ms_since(start);
                next_search = Clock::now() + std::chrono::milliseconds(5);
            }
            pollfd x { ConnectionNumber(display_), POLLIN, 0 };
            poll(&x, 1, 1);
        }
        return -1;
    }

    // Whether the first row of the tree shows text: light pixels where an empty tree has its dark
    // ground.
    bool shows_a_row(Window window)
    {
        XImage *image = XGetImage(
            display_, window, first_row_left, first_row_top, first_row_width, first_row_height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        bool text = false;
        for (int y = 0; y < image->height && !text; ++y)
            for (int x = 0; x < image->width && !text; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                text = ((pixel >> 16) & 0xff) > 0x90 && ((pixel >> 8) & 0xff) > 0x90 && (pixel & 0xff) > 0x90;
            }
        XDestroyImage(image);
        return text;
    }

    // The viewable window of `pid` titled `title` at or below `window`, or None.
    Window viewable_window(Window window, pid_t pid, const char *title)
    {
        if (window != root_ && belongs_to(window, pid, title)) {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable ? window
                                                                                                             : None;
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = None;
        if (XQueryTree(display_, window, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && found == None; ++i)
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
    int damage_event_base_ = -1;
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
        std::fprintf(stderr, "usage: startup_timing VIEWER BARE_WINDOW [RUNS [PHOTO]]\n");
        return 2;
    }
    const std::string viewer_program = argv[1], bare_program = argv[2];
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 11);
    const std::optional<std::string> photo = argc > 4 ? std::optional<std::string>(argv[4]) : std::nullopt;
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

    std::vector<double> exiftool, libraries, bare, viewer, viewer_stand_in, resident, extraction, viewer_photo;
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
    std::vector<std::function<void()>> measures {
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
    if (photo) {
        // The same command as the viewer's extraction, the photo named as the viewer names it.
        const std::string absolute_photo = std::filesystem::absolute(*photo).string();
        measures.push_back([&, absolute_photo] {
            const auto start = Clock::now();
            waitpid(spawn({ "exiftool", "-G0:1", "-api", "largefilesupport=1", "-j", absolute_photo }), nullptr, 0);
            extraction.push_back(ms_since(start));
        });
        measures.push_back([&, absolute_photo] {
            const auto start = Clock::now();
            const pid_t pid = spawn({ viewer_program, absolute_photo });
            const double ms = watcher.wait_until_rows_shown(pid, viewer_title.c_str(), start);
            failed = failed || ms < 0;
            viewer_photo.push_back(ms);
            stop(pid);
        });
    }
    for (int i = 0; i < runs; ++i) // each round starts with the next one, so none always runs first
        for (std::size_t j = 0; j < measures.size(); ++j)
            measures[(static_cast<std::size_t>(i) + j) % measures.size()]();
    std::filesystem::remove_all(stand_in_dir);
    XCloseDisplay(display);
    if (failed) {
        std::fprintf(stderr, "startup_timing: a window was not mapped, or showed no rows, within 30 s\n");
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
    if (photo) {
        const double x = median(extraction), p = median(viewer_photo);
        std::printf("start with a photo to its rows shown, medians of %d alternated runs:\n", runs);
        std::printf("  viewer %.1f ms   bare Qt window %.1f ms   bare extraction (exiftool -G0:1 -api "
                    "largefilesupport=1 -j) %.1f ms\n",
            p, b, x);
        std::printf("  viewer / max(bare Qt window, bare extraction) = %.3f x\n", p / std::max(b, x));
    }
    return 0;
}
