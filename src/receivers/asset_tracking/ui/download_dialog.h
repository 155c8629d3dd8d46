#pragma once

#include <memory>

#include "core/ui/dialog.h"
#include "platform/settings.h"
#include "receivers/asset_tracking/trovista.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class TPdiFrameView;
class QLabel;
class QProgressBar;
class TCvn3Track;
class TCvnComm;
class TTrackLibrary;

inline const TSetting<QString> PdiPort{"Pdi", "Port", ""};
/// The number that a download by modem dials.
inline const TSetting<QString> PdiPhone{"Pdi", "Phone", ""};
inline const TSetting<bool> PdiByModem{"Pdi", "ByModem", false};

/// "Varnock Download": reads a tracking unit's log, over a serial port or by a modem call, into a new track "Trovista"
/// of the library's selected folder. The track is made with the first fix or when the whole log is read; a download
/// that the user cancels takes its track away again, unless the unit's log is being cleared: then the track is all
/// that is left of it, and stays. The unit keeps its log: it is cleared only when the user ticks "Clear Data Log" for
/// a call, and then only once the whole log is read.
class TPdiDownloadDlg : public TDialog {
    Q_OBJECT
public:
    /// Throws ECorvane when the framing library is missing.
    TPdiDownloadDlg(TTrackLibrary& tracks, QWidget* parent);
    ~TPdiDownloadDlg() override;

    void reject() override;

private:
    void Download();
    void ShowProgress(int maximum, int position);
    void FixReceived(const TTrkIOFixInfo& fix);
    void UpdateButton();
    bool HasPort() const;
    bool CanDownload() const;
    /// The track of the fixes, found again for each: one that left the library while the call went on is not
    /// written to, and the fixes after it go to a new one.
    TCvn3Track& Track();

    TTrackLibrary& tracks_;
    std::weak_ptr<TCvn3Track> track_;
    /// The unit's log was cleared in this call: the track is the user's whatever the end.
    bool keepTrack_ = false;
    TTrkIOPdiFrame frame_;
    std::unique_ptr<TCvnComm> port_;
    QComboBox* ports_;
    QProgressBar* progress_;
    QLabel* status_;
    QPushButton* download_;
    QGroupBox* byModem_;
    QLineEdit* phone_;
    TPdiFrameView* view_;
};
