#pragma once

#include <QPointer>

#include <atomic>
#include <thread>

#include "core/ui/dialog.h"
#include "gps/drivers/data_logger.h"
#include "platform/clock.h"

class QLabel;
class QPushButton;

/// Runs one job of a data logger on a thread of its own and shows its status texts, a picture of the device, a Cancel
/// button and, at the end, what arrived. Whatever the logger delivers is handed to `OnTrack`, `OnRoute` and
/// `OnWaypoints` on the interface thread, while the logger waits.
class TDataLoggerStatusForm : public TDialog {
    Q_OBJECT
public:
    /// One of the job operations below.
    using TJob = std::function<bool(TDataLoggerStatusForm&)>;

    explicit TDataLoggerStatusForm(QWidget* parent);
    ~TDataLoggerStatusForm() override;

    TCvnDataLogger* DataLogger = nullptr;
    decltype(TCvnDataLogger::OnTrack) OnTrack;
    decltype(TCvnDataLogger::OnRoute) OnRoute;
    decltype(TCvnDataLogger::OnWaypoints) OnWaypoints;

    // Each shows the window until the user closes it after the job. Throws ECorvane for misuse.
    bool DownloadTracks();
    bool DownloadRoutes();
    bool DownloadWaypoints();
    bool DownloadAll();
    bool UploadTrack();
    bool UploadRoute(const QString& name, const TCvnBaseRoute& route);
    [[noreturn]] void UploadWaypoints();

    /// "Transfer finished." and what arrived.
    QString SummaryText() const;
    bool IsRunning() const { return running_; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// `data` is what the job reads; the window keeps it until the thread is over, so that it goes on this thread.
    bool Run(const QString& title, std::function<void(TCvnDataLogger&)> job, std::shared_ptr<const void> data = {});
    void ShowStatusText(const QString& text);
    void Finished(const QString& error);
    void NextPicture();
    /// Runs `work` on the interface thread and waits for it.
    void OnInterfaceThread(const std::function<void()>& work);
    /// Takes the window's handlers from the logger, which outlives it.
    void ForgetLogger();

    QLabel* picture_;
    QLabel* status_;
    QPushButton* button_;
    std::thread thread_;
    std::shared_ptr<const void> jobData_;
    bool running_ = false;
    std::atomic<bool> cancel_ = false;
    /// The job has ended, and the thread hands nothing more to the interface thread but its end.
    std::atomic<bool> threadDone_ = false;
    /// Being destroyed: the end of the job is no more shown.
    bool going_ = false;
    int pictureIndex_ = 0;
    std::vector<QImage> pictures_;
    // -1 until the first count.
    int tracks_ = -1, tracksPresent_ = -1, routes_ = -1, routesPresent_ = -1, waypoints_ = -1, waypointsPresent_ = -1;
    TClockTimer timer_{[this] { NextPicture(); }};
};
