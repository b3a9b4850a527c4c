#include "body_stream.hpp"

namespace tessivar::gtk {
namespace {

// One read the stream has answered and not yet reported. A stream has at most
// one outstanding read, so one slot is enough.
struct AnsweredRead {
    GAsyncReadyCallback callback;
    gpointer user_data;
    GTask* task;
};

struct BodyStream {
    GMemoryInputStream parent;
    bool reporting;
    bool answered;
    AnsweredRead next;
};

struct BodyStreamClass {
    GMemoryInputStreamClass parent;
};

G_DEFINE_TYPE(BodyStream, body_stream, G_TYPE_MEMORY_INPUT_STREAM)

// Answers at once, from memory. The reader's next read, asked for from inside
// this report, is answered the same way and reported by the loop below
// instead of a deeper call, so a body of any size costs one dispatch and no
// stack.
void read_async(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
                GAsyncReadyCallback callback, gpointer user_data) {
    auto* self = reinterpret_cast<BodyStream*>(stream);
    // Without a callback of its own the task only carries the result; it is
    // reported below, not from a later iteration.
    GTask* task = g_task_new(stream, cancellable, nullptr, nullptr);
    GError* error = nullptr;
    const gssize read =
        g_cancellable_set_error_if_cancelled(cancellable, &error)
            ? -1
            : G_INPUT_STREAM_CLASS(body_stream_parent_class)->read_fn(stream, buffer, count, cancellable, &error);
    if (read < 0)
        g_task_return_error(task, error);
    else
        g_task_return_int(task, read);
    self->next = {callback, user_data, task};
    self->answered = true;
    if (self->reporting) return;

    self->reporting = true;
    g_object_ref(stream);  // the reader may drop the last reference while it is told
    while (self->answered) {
        const AnsweredRead answered = self->next;
        self->answered = false;
        answered.callback(G_OBJECT(stream), G_ASYNC_RESULT(answered.task), answered.user_data);
        g_object_unref(answered.task);
    }
    self->reporting = false;
    g_object_unref(stream);
}

gssize read_finish(GInputStream*, GAsyncResult* result, GError** error) {
    return g_task_propagate_int(G_TASK(result), error);
}

void body_stream_class_init(BodyStreamClass* type) {
    GInputStreamClass* stream = G_INPUT_STREAM_CLASS(type);
    stream->read_async = read_async;
    stream->read_finish = read_finish;
}

void body_stream_init(BodyStream*) {}

}  // namespace

GInputStream* body_stream_new(GBytes* bytes) {
    GInputStream* stream = G_INPUT_STREAM(g_object_new(body_stream_get_type(), nullptr));
    g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), bytes);
    return stream;
}

}  // namespace tessivar::gtk
