// Start-up measured from outside, on an X display: from starting the viewer until its window is
// mapped and painted (a pixel of the theme's cyan shows in it), against `exiftool -ver` alone.
//   startup_timing VIEWER [RUNS]      (with DISPLAY set; run it without a window manager)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<const char *> &command, bool quiet)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
        }
        std::vector<char *> argv;
        for (const char *part : command)
            argv.push_back(const_cast<char *>(part));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool is_cyan(unsigned long pixel)
{
    const unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    return r < 0x40 && g > 0x90 && b > 0xb0;
}

// Whether any pixel down the middle of the window is the theme's cyan (a painted button).
bool painted(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage *column = XGetImage(display, window, attributes.width / 2, 0, 1, static_cast<unsigned>(attributes.height),
                               AllPlanes, ZPixmap);
    if (column == nullptr)
        return false;
    bool found = false;
    for (int y = 0; y < attributes.height && !found; ++y)
        found = is_cyan(XGetPixel(column, 0, y));
    XDestroyImage(column);
    return found;
}

Window find_named(Display *display, Window root, const char *name)
{
    Window parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char *window_name = nullptr;
            if (XFetchName(display, children[i], &window_name) && window_name) {
                if (std::strcmp(window_name, name) == 0)
                    found = children[i];
                XFree(window_name);
            }
        }
        XFree(children);
    }
    return found;
}

double resident_kb(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    std::FILE *status = std::fopen(path.c_str(), "r");
    if (status == nullptr)
        return -1;
    char line[256];
    double kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atof(line + 6);
    std::fclose(status);
    return kb;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_timing VIEWER [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_timing: no X display\n");
        return 2;
    }
    std::vector<double> viewer, probe, resident;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        pid_t pid = spawn({"exiftool", "-ver"}, true);
        waitpid(pid, nullptr, 0);
        probe.push_back(ms_since(start));

        start = Clock::now();
        pid = spawn({argv[1]}, true);
        Window window = 0;
        while (ms_since(start) < 30000) {
            if (window == 0)
                window = find_named(display, DefaultRootWindow(display), "Kestrova (v4)");
            if (window != 0 && painted(display, window))
                break;
            usleep(500);
        }
        viewer.push_back(ms_since(start));
        usleep(300000); // settled, then its resident memory
        resident.push_back(resident_kb(pid));
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    const double v = median(viewer), p = median(probe);
    std::printf("start-up: exiftool -ver %.1f ms   viewer to first paint %.1f ms   +%.1f ms\n", p, v, v - p);
    std::printf("memory: viewer idle after start-up %.0f kB resident\n", median(resident));
    XCloseDisplay(display);
    return 0;
}
