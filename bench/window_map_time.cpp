// window_map_time COMMAND [ARGUMENT...]
//
// Starts COMMAND and prints two times in seconds from just before its
// start: until a window of the X display maps on the root window (with a
// window manager: the frame it puts around the program's first window), and
// until the pixel at that window's centre last changed within 1.5 seconds
// after the map (the window drawn and settled). Then ends COMMAND with
// SIGTERM. Exit status 1 when no window maps within 60 seconds. Measured
// outside the program, so the times hold everything: loading the program
// and its libraries, the application object, the windows made and shown.

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int SettleWatchMs = 1500;

double secondsSince(const timespec &start)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Waits for the first map of a window that is not override-redirect (a
// menu or tip would be); its id, or 0 when none came within the time.
xcb_window_t waitForMap(xcb_connection_t *connection, int timeoutMs)
{
    pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            xcb_window_t mapped = 0;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect)
                    mapped = map->window;
            }
            std::free(event);
            if (mapped)
                return mapped;
        }
        if (xcb_connection_has_error(connection))
            return 0;
        const int ready = poll(&watched, 1, timeoutMs);
        if (ready == 0 || (ready < 0 && errno != EINTR))
            return 0;
    }
}

// The pixel of the root window at x, y as the server holds it now.
uint32_t pixelAt(xcb_connection_t *connection, xcb_window_t root, int16_t x, int16_t y)
{
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u),
        nullptr);
    uint32_t pixel = 0;
    if (image) {
        const int length = xcb_get_image_data_length(image);
        std::memcpy(&pixel, xcb_get_image_data(image), length < 4 ? length : 4);
        std::free(image);
    }
    return pixel;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_map_time COMMAND [ARGUMENT...]\n");
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so the server has taken the mask before the program starts.
    xcb_generic_error_t *error = xcb_request_check(
        connection,
        xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::fprintf(stderr, "cannot watch the root window\n");
        return 2;
    }

    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    const xcb_window_t window = waitForMap(connection, 60000);
    const double mapped = secondsSince(start);
    double drawn = mapped;
    if (window) {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (geometry) {
            const auto x = int16_t(geometry->x + geometry->width / 2);
            const auto y = int16_t(geometry->y + geometry->height / 2);
            std::free(geometry);
            uint32_t last = pixelAt(connection, screen->root, x, y);
            while (secondsSince(start) - mapped < SettleWatchMs / 1000.0) {
                const uint32_t now = pixelAt(connection, screen->root, x, y);
                if (now != last) {
                    last = now;
                    drawn = secondsSince(start);
                }
                usleep(1000);
            }
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    if (!window) {
        std::fprintf(stderr, "no window mapped\n");
        return 1;
    }
    std::printf("%.4f %.4f\n", mapped, drawn);
    return 0;
}
