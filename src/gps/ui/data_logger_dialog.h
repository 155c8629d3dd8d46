#pragma once

#include "core/ui/dialog.h"
#include "gps/drivers/data_logger.h"
#include "libraries/libraries.h"

class QLabel;

/// Shows what a data logger's job is doing, lets the user cancel it, and puts what it delivers into the libraries:
/// what a library already has equally is left out.
class TDataLoggerStatusForm : public QDialog {
    Q_OBJECT
public:
    TDataLoggerStatusForm(TCvnDataLogger& logger, const TLibraries& libraries, QWidget* parent);
    ~TDataLoggerStatusForm() override;

    /// Runs the job to its end while the window is shown. Throws what the job throws.
    void Run(const std::function<void(TCvnDataLogger& logger)>& job);

    // What the logger's events do, each with the folder that the logger names, below the library's own.
    bool TakeTrack(const TCvnBaseTrack& track, const QString& folder);
    bool TakeRoute(const TCvnBaseRoute& route, const QString& folder, const QString& name);
    int TakeWaypoints(const TWaypointSelection& waypoints, const QString& folder);

protected:
    void reject() override { cancelled_ = true; }

private:
    TCvnDataLogger& logger_;
    const TLibraries libraries_;
    QLabel* status_;
    bool cancelled_ = false;
};
