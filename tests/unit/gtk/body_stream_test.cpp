// The web view's response bodies: read whole without waiting for the main loop.
#include "body_stream.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessivar::gtk {
namespace {

// Reads as WebKit does: 8 KiB at a time, each read asked for from the
// previous one's callback; the last reference to the stream goes with the end.
struct Reader {
    explicit Reader(GInputStream* body) : stream(body) {}

    GInputStream* stream;
    GCancellable* cancellable = nullptr;
    char buffer[8192] = {};
    std::string body;
    int reads = 0;
    bool done = false;
    GError* error = nullptr;

    void next() {
        g_input_stream_read_async(stream, buffer, sizeof buffer, G_PRIORITY_DEFAULT, cancellable, on_read, this);
    }

    static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<Reader*>(data);
        ++self->reads;
        const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &self->error);
        if (read > 0) {
            self->body.append(self->buffer, size_t(read));
            self->next();
            return;
        }
        self->done = true;
        g_object_unref(self->stream);
    }
};

GBytes* bytes_of(const std::string& text) { return g_bytes_new(text.data(), text.size()); }

std::string body_of_size(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = char(i * 7 + i / 8192);
    return body;
}

TEST(BodyStream, IsReadWholeBeforeTheFirstReadReturns) {
    // 1 MB and a few bytes, like a screenshot; a body smaller than one read;
    // an empty body.
    for (const size_t size : {size_t(1 << 20) + 3, size_t(100), size_t(0)}) {
        const std::string body = body_of_size(size);
        GBytes* bytes = bytes_of(body);
        Reader reader(body_stream_new(bytes));
        g_bytes_unref(bytes);
        reader.next();
        // No main-loop iteration has run: every read was reported at once.
        EXPECT_TRUE(reader.done) << size;
        EXPECT_EQ(reader.error, nullptr) << size;
        EXPECT_EQ(reader.body, body) << size;
        EXPECT_EQ(reader.reads, int((size + 8191) / 8192) + 1) << size;
    }
    // What the answered tasks leave behind runs without reporting again.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

TEST(BodyStream, ACancelledReadFailsAsCancelled) {
    GBytes* bytes = bytes_of(body_of_size(20000));
    Reader reader(body_stream_new(bytes));
    g_bytes_unref(bytes);
    reader.cancellable = g_cancellable_new();
    g_cancellable_cancel(reader.cancellable);
    reader.next();
    ASSERT_TRUE(reader.done);
    ASSERT_NE(reader.error, nullptr);
    EXPECT_TRUE(g_error_matches(reader.error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
    EXPECT_TRUE(reader.body.empty());
    g_error_free(reader.error);
    g_object_unref(reader.cancellable);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

}  // namespace
}  // namespace tessivar::gtk
