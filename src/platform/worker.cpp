/*
 * Runs a job on its own thread and passes what it posts through the event loop of the thread that
 * created the worker, where a generation number weeds out what a stopped job left behind.
 */
#include "platform/worker.h"

#include "platform/errors.h"

TWorker::TWorker() = default;

TWorker::~TWorker() {
    Stop();
}

void TWorker::Start(TJob job, TDone done) {
    Stop();
    running_ = true;
    thread_ = std::jthread([this, job = std::move(job), done = std::move(done)](std::stop_token stop) {
        QString error;
        try {
            job(stop);
        } catch (const std::exception& exception) {
            error = MessageOf(exception);
        }
        Post([this, done, error] {
            running_ = false;
            if (done) done(error);
        });
    });
}

void TWorker::RequestStop() {
    thread_.request_stop();
}

void TWorker::Stop() {
    // Assigning an empty jthread requests the stop and joins. The generation rises only after
    // that, so everything the job posted up to its end is dropped.
    thread_ = {};
    ++generation_;
    running_ = false;
}

void TWorker::Post(std::function<void()> action) {
    const auto runUnlessStopped = [this, generation = generation_.load(), action = std::move(action)] {
        if (generation == generation_) action();
    };
    QMetaObject::invokeMethod(&receiver_, runUnlessStopped, Qt::QueuedConnection);
}
