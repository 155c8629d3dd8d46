#pragma once

#include "app/camera/camera_protocol.h"
#include "core/ui/dialog.h"
#include "platform/settings.h"

class QLabel;
class TCvnAltEdit;
class TCvnComm;
class TCvnCommPool;
class TCvnFloatEdit;
class TLocationEdit;

inline const TSetting<QString> QuorrelPortSettings{"Quorrel", "Port", "ttyS1,57600,N,8,1,N"};

/// Finds where a camera's line of sight meets the ground: for typed values, and for each report that the camera sends
/// over its serial line, which is answered with the target.
class TQuorrelTestDlg : public TToolWindow {
public:
    TQuorrelTestDlg(QWidget* parent, TCvnCommPool& pool, THeightSource heights);

    void SetObserverPosition(const TLatLong& position);

private:
    void AddFields(QFormLayout& form);
    void AddButtons(QFormLayout& form);
    void OpenPort();
    TObserver EnteredObserver() const;
    void Calculate();
    void FindTarget();
    void Answer(const TPointingReport& report);
    void ShowResults(const QString& first, const QString& second);
    void ShowTarget(const TSightTarget& target);
    void ShowError(const QString& text);

    TCvnCommPool& pool_;
    THeightSource heights_;
    TFrameReader reader_;
    TCvnComm* port_ = nullptr;
    TLocationEdit* location_;
    TCvnAltEdit* observerHeight_;
    TCvnAltEdit* targetHeight_;
    TCvnFloatEdit* azimuth_;
    TCvnFloatEdit* elevation_;
    QLabel* firstResult_;
    QLabel* secondResult_;
    QLabel* error_;
    QLabel* portStatus_;
};
