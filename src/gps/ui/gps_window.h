#pragma once

#include "core/ui/dialog.h"
#include "gps/gps_receiver.h"
#include "gps/ui/controls.h"

class QTabWidget;

/// The view of the receiver: position and satellites, model and port, how the vessel is drawn, and the raw data.
class TCvnGPSForm : public TToolWindow {
    Q_OBJECT
public:
    TCvnGPSForm(TGpsReceiver& receiver, QWidget* parent);

    TIconChooser ChooseIcon;

    // These two present the window.
    void ShowPositionPage();
    void ShowModelPage();

    /// Has `start` begin a transfer on the driver, and shows its progress until it ends. Gives whether it was
    /// completed: `RunTransfer([](TCvnGPS& driver) { driver.DownloadTracks(); })`. A driver without the transfer
    /// window goes on in the background, and this gives whether it began, or ended well at once.
    bool RunTransfer(const std::function<void(TCvnGPS& driver)>& start);

signals:
    /// The course vector, the course ahead or the position icon.
    void OnDisplayChanged();
    /// The user asks for all that the data logger holds.
    void OnDownloadAll();

private:
    QWidget* BuildPositionPage();
    QWidget* BuildModelPage();
    QWidget* BuildPortGroup(QWidget* page);
    QWidget* BuildDgpsGroup(QWidget* page);
    QWidget* BuildDisplayPage();
    QWidget* BuildDataPage();
    void ToggleLog();
    /// Asks the driver to test the protocol, and says whether anything is heard.
    void TestConnection();

    TGpsReceiver& receiver_;
    QTabWidget* pages_;
};

/// The fix at a glance.
class TBriefGPSForm : public TToolWindow {
    Q_OBJECT
public:
    TBriefGPSForm(const TGpsReceiver& receiver, QWidget* parent);
};
