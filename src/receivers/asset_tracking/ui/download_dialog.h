#pragma once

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

inline const TSetting<QString> PdiPort{"Pdi", "Port", ""};
/// The number that a download by modem dials.
inline const TSetting<QString> PdiPhone{"Pdi", "Phone", ""};
inline const TSetting<bool> PdiByModem{"Pdi", "ByModem", false};

/// "Varnock Download": reads a tracking unit's log into a track, over a serial port or by a modem call.
class TPdiDownloadDlg : public TDialog {
    Q_OBJECT
public:
    /// Throws ECorvane when the framing library is missing.
    TPdiDownloadDlg(TCvn3Track& track, QWidget* parent);
    ~TPdiDownloadDlg() override;

private:
    void Download();
    void ShowProgress(int maximum, int position);
    void FixReceived(const TTrkIOFixInfo& fix);
    void UpdateButton();
    bool HasPort() const;
    bool CanDownload() const;

    TCvn3Track& track_;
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
