#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

/// One background job at a time, joined when the worker is destroyed. Declare it as the owner's last member, so that
/// the job ends before what it uses goes away.
class TWorker {
public:
    using TJob = std::function<void(std::stop_token)>;
    /// Gets the message of an exception that ended the job, or an empty text.
    using TDone = std::function<void(const QString& error)>;

    TWorker();
    ~TWorker();

    /// Stops a running job first. `done` is called on the owner's thread, unless `Stop` came first.
    void Start(TJob job, TDone done = {});
    /// Asks the job to end; `done` is still called.
    void RequestStop();
    /// Asks the job to end, waits for it and drops what it has posted.
    void Stop();
    bool IsRunning() const { return running_; }

    /// For the job: runs `action` on the owner's thread later, without waiting for it.
    void Post(std::function<void()> action);

private:
    QObject receiver_;
    /// Counts the stops, so that what an earlier job posted is recognised.
    std::atomic<int> generation_ = 0;
    bool running_ = false;
    std::jthread thread_;
};
