// host_window option|offer|closing [-size=WxH] [-after=TEXT] [-close=MS] <program> [argument]...
// A program that holds the game in a window of its own, as an X11 client, on the display of
// $DISPLAY. It makes a host window in the screen's middle, the size of the screen or WxH, and
// starts the program with the arguments, then:
// - option: adds -host=x<host window> to them;
// - offer: waits for the game's own window to show, sends it "VUDADMSG_HOSTHWND" naming first the
//   screen's root window, then a window that no longer exists, kFloodedOffers times, then the host
//   window (with the host's data 42);
// - closing: adds -host=x<host window>, and closes the host window MS milliseconds (0 by default)
//   after the host was told the game's window, while the game starts: the game must end by itself
//   with exit code 0 (not hang, not crash, not meet Xlib's own error handler).
// For option and offer the host must receive "VUDADMSG_SENDHWND" with the game's window, find that
// window among its children and, once the game's debug.log holds a line with TEXT (when given),
// see a frame drawn inside it: non-black pixels (after TEXT, over half the game's window), all
// within the game's window, which stands at the host's top left corner and wholly inside the host. Then option closes the host window, offer asks
// the game's window to close (WM_DELETE_WINDOW): the game must end by itself with exit code 0.
// Exit code 0 when everything held; 1 with a line that says what did not.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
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
// Far more refused offers than the game tells.
constexpr int kFloodedOffers = 200;

enum class Road
{
    Option,
    Offer,
    Closing
};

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
// the game's window; where that window stands in the host.
struct Picture
{
    long drawn = 0;
    long outside = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

Picture takePicture(Display* display, Window host, Window game, int width, int height)
{
    Picture picture;
    Window child = 0;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, game, &attributes) ||
        !XTranslateCoordinates(display, game, host, 0, 0, &picture.x, &picture.y, &child))
        return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    XImage* image = XGetImage(display, host, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return picture;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if ((XGetPixel(image, column, row) & 0xFFFFFF) == 0)
                continue;
            ++picture.drawn;
            if (column < picture.x || row < picture.y || column >= picture.x + picture.width ||
                row >= picture.y + picture.height)
                ++picture.outside;
        }
    }
    XDestroyImage(image);
    return picture;
}

bool logHolds(const std::string& text)
{
    std::ifstream log("debug.log");
    std::string line;
    while (std::getline(log, line)) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::pair<const char*, Road>> roads = {
        {"option", Road::Option}, {"offer", Road::Offer}, {"closing", Road::Closing}};
    int next = 1;
    Road road = Road::Option;
    bool known = false;
    for (const auto& [name, value] : roads) {
        if (argc > next && std::strcmp(argv[next], name) == 0) {
            road = value;
            known = true;
        }
    }
    ++next;
    int hostWidth = 0, hostHeight = 0, closeAfter = 0;
    std::string after;
    for (; next < argc && argv[next][0] == '-'; ++next) {
        if (std::sscanf(argv[next], "-size=%dx%d", &hostWidth, &hostHeight) == 2 ||
            std::sscanf(argv[next], "-close=%d", &closeAfter) == 1)
            continue;
        if (std::strncmp(argv[next], "-after=", 7) != 0)
            break;
        after = argv[next] + 7;
    }
    if (!known || next >= argc) {
        std::fprintf(stderr, "usage: host_window option|offer|closing [-size=WxH] [-after=TEXT] [-close=MS] <program> "
                             "[argument]...\n");
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the display");
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = hostWidth > 0 ? hostWidth : DisplayWidth(display, screen);
    const int height = hostHeight > 0 ? hostHeight : DisplayHeight(display, screen);
    const Window host = XCreateSimpleWindow(display, root, (DisplayWidth(display, screen) - width) / 2,
                                            (DisplayHeight(display, screen) - height) / 2, width, height, 0, 0,
                                            BlackPixel(display, screen));
    XSelectInput(display, host, SubstructureNotifyMask);
    XSelectInput(display, root, SubstructureNotifyMask);
    XMapWindow(display, host);
    XSync(display, False);
    const Atom sendMessage = XInternAtom(display, "VUDADMSG_SENDHWND", False);
    const Atom hostMessage = XInternAtom(display, "VUDADMSG_HOSTHWND", False);

    std::vector<std::string> command(argv + next, argv + argc);
    if (road != Road::Offer)
        command.push_back("-host=x" + std::to_string(host));
    startGame(command);

    if (road == Road::Offer) {
        Window shown = 0;
        waitFor(display, "game window shown", kStartTimeout, [&](XEvent* event) {
            if (event && event->type == MapNotify && event->xmap.event == root && pidOf(display, event->xmap.window) == g_game)
                shown = event->xmap.window;
            return shown != 0;
        });
        const Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(display, gone);
        XSync(display, False);
        std::printf("host: offered the root window %lu, the gone window %lu %d times, then the host window %lu\n", root,
                    gone, kFloodedOffers, host);
        sendClientMessage(display, shown, hostMessage, static_cast<long>(root), kHostData);
        for (int offer = 0; offer < kFloodedOffers; ++offer)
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
    if (road == Road::Closing) {
        std::this_thread::sleep_for(std::chrono::milliseconds(closeAfter));
    } else {
        const std::vector<Window> children = childrenOf(display, host);
        if (children.size() != 1 || children[0] != game)
            fail("VUDADMSG_SENDHWND named window " + std::to_string(game) +
                 ", which is not the host window's one child (" + std::to_string(children.size()) + " children)");
        if (pidOf(display, game) != g_game)
            fail("the window inside the host is not the game's");
        if (!after.empty())
            waitFor(display, ("\"" + after + "\" in debug.log").c_str(), kStartTimeout,
                    [&](XEvent* event) { return !event && logHolds(after); });
        // The room's own frame fills at least half the window: not the splash's picture still shown.
        Picture picture;
        const auto drawnEnough = [&] {
            return picture.drawn >= (after.empty() ? kLeastDrawnPixels : long(picture.width) * picture.height / 2);
        };
        waitFor(display, after.empty() ? "frame of the game in the host window" : "frame of that room in the host window",
                kStartTimeout, [&](XEvent* event) {
                    if (!event)
                        picture = takePicture(display, host, game, width, height);
                    return picture.width > 0 && drawnEnough();
                });
        if (picture.x != 0 || picture.y != 0 || picture.width > width || picture.height > height)
            fail("the game's window stands at " + std::to_string(picture.x) + ", " + std::to_string(picture.y) +
                 " in the host, " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                 ": not wholly inside the host's " + std::to_string(width) + " x " + std::to_string(height) +
                 " from its top left corner");
        if (picture.outside)
            fail(std::to_string(picture.outside) + " of the " + std::to_string(picture.drawn) +
                 " drawn pixels lie outside the game's window");
        std::printf("host: the game's window %lu (%d x %d) is inside the host window %lu (%d x %d), %ld pixels drawn\n",
                    game, picture.width, picture.height, host, width, height, picture.drawn);
    }

    if (road == Road::Offer) {
        Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        sendClientMessage(display, game, XInternAtom(display, "WM_PROTOCOLS", False), static_cast<long>(deleteWindow),
                          CurrentTime);
    } else {
        XDestroyWindow(display, host);
        XSync(display, False);
    }
    const auto end = Clock::now() + kEndTimeout;
    while (!gameEnded() && Clock::now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        std::this_thread::sleep_for(kPoll);
    }
    const char* closed = road == Road::Offer ? "its window was asked to close" : "its host window was closed";
    if (!g_gameEnded)
        fail(std::string("the game did not end once ") + closed);
    if (!WIFEXITED(g_gameStatus) || WEXITSTATUS(g_gameStatus) != 0)
        fail("the game ended with status " + std::to_string(g_gameStatus) + ", not exit code 0");
    if (road == Road::Offer && !childrenOf(display, host).empty())
        fail("the host window still holds a child after the game ended");
    std::printf("host: the game ended with exit code 0 after %s\n", closed);
    XCloseDisplay(display);
    return 0;
}
