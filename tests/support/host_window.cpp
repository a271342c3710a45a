// host_window option|offer <program> [argument]...
// A program that holds the game in a window of its own, as an X11 client, on the display of
// $DISPLAY. It makes a host window the size of the screen and starts the program with the
// arguments, then:
// - option: adds -host=x<host window> to them;
// - offer: waits for the game's own window to show, sends it "VUDADMSG_HOSTHWND" naming first a
//   window that no longer exists, then the host window (with the host's data 42).
// Either way the host must receive "VUDADMSG_SENDHWND" with the game's window, find that window
// among its children and see the game's first frame drawn inside it (non-black pixels, all within
// the game's window). Then option closes the host window, offer asks the game's window to close
// (WM_DELETE_WINDOW): the game must end by itself with exit code 0. Exit code 0 when everything
// held; 1 with a line that says what did not.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Generous: a sanitizer build on a loaded machine starts slowly, and speed is not what this checks.
constexpr auto kStartTimeout = std::chrono::seconds(240);
constexpr auto kEndTimeout = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr long kHostData = 42;
// A frame of the game, not a stray pixel or two.
constexpr long kLeastDrawnPixels = 1000;

pid_t g_game = 0;
int g_gameStatus = 0;
bool g_gameEnded = false;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "host: %s\n", what.c_str());
    if (g_game && !g_gameEnded)
        kill(g_game, SIGKILL);
    std::exit(1);
}

bool gameEnded()
{
    if (!g_gameEnded && waitpid(g_game, &g_gameStatus, WNOHANG) == g_game)
        g_gameEnded = true;
    return g_gameEnded;
}

void startGame(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&g_game, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        fail("cannot start " + command[0]);
}

// Runs until done() holds, taking the display's events meanwhile; fails past the time or when
// the game ends first.
void waitFor(Display* display, const char* what, std::chrono::seconds timeout, const std::function<bool(XEvent*)>& done)
{
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (done(&event))
                return;
        }
        if (done(nullptr))
            return;
        if (gameEnded())
            fail(std::string("the game ended while waiting for ") + what);
        std::this_thread::sleep_for(kPoll);
    }
    fail(std::string("no ") + what + " in time");
}

std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> kept;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        kept.assign(children, children + count);
        XFree(children);
    }
    return kept;
}

long pidOf(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &left, &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

void sendClientMessage(Display* display, Window to, Atom type, long first, long second)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

// The host window's picture: how many pixels are not black, and whether each of them lies inside
// the game's window.
struct Picture
{
    long drawn = 0;
    long outside = 0;
};

Picture takePicture(Display* display, Window host, Window game, int width, int height)
{
    Picture picture;
    int x = 0, y = 0;
    Window child = 0;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, game, &attributes) ||
        !XTranslateCoordinates(display, game, host, 0, 0, &x, &y, &child))
        return picture;
    XImage* image = XGetImage(display, host, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return picture;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if ((XGetPixel(image, column, row) & 0xFFFFFF) == 0)
                continue;
            ++picture.drawn;
            if (column < x || row < y || column >= x + attributes.width || row >= y + attributes.height)
                ++picture.outside;
        }
    }
    XDestroyImage(image);
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "option") != 0 && std::strcmp(argv[1], "offer") != 0)) {
        std::fprintf(stderr, "usage: host_window option|offer <program> [argument]...\n");
        return 1;
    }
    const bool byOption = std::strcmp(argv[1], "option") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the display");
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    const Window host = XCreateSimpleWindow(display, root, 0, 0, width, height, 0, 0, BlackPixel(display, screen));
    XSelectInput(display, host, SubstructureNotifyMask);
    XSelectInput(display, root, SubstructureNotifyMask);
    XMapWindow(display, host);
    XSync(display, False);
    const Atom sendMessage = XInternAtom(display, "VUDADMSG_SENDHWND", False);
    const Atom hostMessage = XInternAtom(display, "VUDADMSG_HOSTHWND", False);

    std::vector<std::string> command(argv + 2, argv + argc);
    if (byOption)
        command.push_back("-host=x" + std::to_string(host));
    startGame(command);

    if (!byOption) {
        Window shown = 0;
        waitFor(display, "game window shown", kStartTimeout, [&](XEvent* event) {
            if (event && event->type == MapNotify && event->xmap.event == root && pidOf(display, event->xmap.window) == g_game)
                shown = event->xmap.window;
            return shown != 0;
        });
        const Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(display, gone);
        XSync(display, False);
        std::printf("host: offered window %lu, then the host window %lu\n", gone, host);
        sendClientMessage(display, shown, hostMessage, static_cast<long>(gone), kHostData);
        sendClientMessage(display, shown, hostMessage, static_cast<long>(host), kHostData);
    }

    Window game = 0;
    waitFor(display, "VUDADMSG_SENDHWND", kStartTimeout, [&](XEvent* event) {
        if (event && event->type == ClientMessage && event->xclient.window == host &&
            event->xclient.message_type == sendMessage)
            game = static_cast<Window>(event->xclient.data.l[0]);
        return game != 0;
    });
    const std::vector<Window> children = childrenOf(display, host);
    if (children.size() != 1 || children[0] != game)
        fail("VUDADMSG_SENDHWND named window " + std::to_string(game) + ", which is not the host window's one child (" +
             std::to_string(children.size()) + " children)");
    if (pidOf(display, game) != g_game)
        fail("the window inside the host is not the game's");

    Picture picture;
    waitFor(display, "frame of the game in the host window", kStartTimeout, [&](XEvent* event) {
        if (!event)
            picture = takePicture(display, host, game, width, height);
        return picture.drawn >= kLeastDrawnPixels;
    });
    if (picture.outside)
        fail(std::to_string(picture.outside) + " of the " + std::to_string(picture.drawn) +
             " drawn pixels lie outside the game's window");
    std::printf("host: the game's window %lu is inside the host window %lu, %ld pixels drawn\n", game, host,
                picture.drawn);

    if (byOption) {
        XDestroyWindow(display, host);
        XSync(display, False);
    } else {
        Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        sendClientMessage(display, game, XInternAtom(display, "WM_PROTOCOLS", False), static_cast<long>(deleteWindow),
                          CurrentTime);
    }
    const auto end = Clock::now() + kEndTimeout;
    while (!gameEnded() && Clock::now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        std::this_thread::sleep_for(kPoll);
    }
    if (!g_gameEnded)
        fail(byOption ? "the game did not end once its host window was closed"
                      : "the game did not end once its window was asked to close");
    if (!WIFEXITED(g_gameStatus) || WEXITSTATUS(g_gameStatus) != 0)
        fail("the game ended with status " + std::to_string(g_gameStatus) + ", not exit code 0");
    if (!byOption && !childrenOf(display, host).empty())
        fail("the host window still holds a child after the game ended");
    std::printf("host: the game ended with exit code 0 after %s\n",
                byOption ? "its host window was closed" : "its window was closed");
    XCloseDisplay(display);
    return 0;
}
