#pragma once

#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QThreadPool>
#include <gst/gst.h>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcLiveMedia)

// Small GStreamer helpers shared by the live media's capture and peers.
namespace videos::gst {

constexpr int kVideoPayload = 96;
constexpr int kAudioPayload = 111;

// Runs `work` on a pool thread: GStreamer calls that may wait (opening devices, stopping
// pipelines) never hold up the UI thread.
template <typename Work> auto offThread(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Stops and frees elements away from the UI thread: stopping joins streaming threads and
// the ICE agent, which can take a while.
void releaseLater(std::vector<GstElement *> elements);

GstCaps *rtpCaps(bool video);
// Throws when the factory is not installed.
GstElement *make(const char *factory);
void link(GstElement *from, GstElement *to);
// Adds the elements to the bin and links them in a row.
void chain(GstElement *bin, std::initializer_list<GstElement *> elements);
// Takes the caps.
GstElement *capsFilter(GstCaps *caps);
GstElement *leakyQueue();
// A pipeline whose errors and warnings go to the log; owned by the caller.
GstElement *newPipeline(const char *name);
// A sink for received sound; a silent one where no sound device opens. Owned by the caller.
GstElement *audioOutput();

} // namespace videos::gst
