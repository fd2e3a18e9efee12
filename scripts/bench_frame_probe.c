// The frame recorder of scripts/bench, loaded into a program with LD_PRELOAD: it notes the
// monotonic time of every picture the process sends to the X server (the toolkit's backing
// store flush: MIT-SHM put, plain image put or a copy from an off-screen pixmap), one line
// per call to the file named by QV_FRAME_LOG:
//   frame <ns> <kind> <drawable> <width>x<height>
// Nothing in the recorded program is changed.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct {
    unsigned int sequence;
} cookie_t;
typedef struct {
    uint16_t width, height;
} image_head_t; /* xcb_image_t starts so */

static int log_fd = -1;

__attribute__((constructor)) static void probe_open(void) {
    const char* path = getenv("QV_FRAME_LOG");
    if (path)
        log_fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

static void note(const char* kind, uint32_t drawable, unsigned w, unsigned h) {
    if (log_fd < 0)
        return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[128];
    // NOLINTNEXTLINE(clang-analyzer-security.insecureAPI.DeprecatedOrUnsafeBufferHandling): bounded by sizeof line; glibc has no snprintf_s
    int n = snprintf(line, sizeof line, "frame %lld %s %u %ux%u\n",
                     (long long)now.tv_sec * 1000000000LL + now.tv_nsec, kind, drawable, w, h);
    if (n > 0 && write(log_fd, line, (size_t)n) < 0)
        log_fd = -1;
}

typedef cookie_t (*shm_put_fn)(void*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t,
                               uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t,
                               uint32_t, uint32_t);
typedef cookie_t (*image_put_fn)(void*, uint32_t, uint32_t, void*, int16_t, int16_t, uint8_t);
typedef cookie_t (*copy_area_fn)(void*, uint32_t, uint32_t, uint32_t, int16_t, int16_t, int16_t,
                                 int16_t, uint16_t, uint16_t);
/* The real function. The toolkit's X plugin is loaded with RTLD_LOCAL, so its libraries may
   be outside the global scope that RTLD_NEXT searches: then ask the library itself. */
static void* real(const char* name, const char* library) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            handle = dlopen(library, RTLD_NOW);
        if (handle)
            f = dlsym(handle, name);
    }
    if (!f)
        abort();
    return f;
}
#define NEXT(type, name, library)                                                                  \
    static type next;                                                                              \
    if (!next)                                                                                     \
    next = (type)real(name, library)

cookie_t xcb_shm_put_image(void* c, uint32_t drawable, uint32_t gc, uint16_t total_width,
                           uint16_t total_height, uint16_t src_x, uint16_t src_y,
                           uint16_t src_width, uint16_t src_height, int16_t dst_x, int16_t dst_y,
                           uint8_t depth, uint8_t format, uint8_t send_event, uint32_t shmseg,
                           uint32_t offset) {
    NEXT(shm_put_fn, "xcb_shm_put_image", "libxcb-shm.so.0");
    cookie_t r = next(c, drawable, gc, total_width, total_height, src_x, src_y, src_width,
                      src_height, dst_x, dst_y, depth, format, send_event, shmseg, offset);
    note("shm_put", drawable, src_width, src_height);
    return r;
}

cookie_t xcb_image_put(void* c, uint32_t drawable, uint32_t gc, void* image, int16_t x, int16_t y,
                       uint8_t left_pad) {
    NEXT(image_put_fn, "xcb_image_put", "libxcb-image.so.0");
    cookie_t r = next(c, drawable, gc, image, x, y, left_pad);
    const image_head_t* head = (const image_head_t*)image;
    note("image_put", drawable, head ? head->width : 0, head ? head->height : 0);
    return r;
}

cookie_t xcb_copy_area(void* c, uint32_t src, uint32_t dst, uint32_t gc, int16_t src_x,
                       int16_t src_y, int16_t dst_x, int16_t dst_y, uint16_t width,
                       uint16_t height) {
    NEXT(copy_area_fn, "xcb_copy_area", "libxcb.so.1");
    cookie_t r = next(c, src, dst, gc, src_x, src_y, dst_x, dst_y, width, height);
    note("copy_area", dst, width, height);
    return r;
}
