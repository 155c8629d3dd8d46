#pragma once

#include "core/ui/dialog.h"
#include "libraries/tracks/track.h"

class QDateTimeEdit;
class TCvnDistEdit;
class TLocationEdit;

/// Lets the user try maximum errors on a track, which it leaves as it is.
class TTrackReduceDlg : public TDialog {
public:
    TTrackReduceDlg(QWidget* parent, const TCvnBaseTrack& track, double maximumError);

    /// Metres; the one that was tried last.
    double MaximumError() const { return maximumError_; }

private:
    double maximumError_;
};

class TAverageDlg : public TDialog {
public:
    /// Without `createWaypoint` there is no button for it.
    TAverageDlg(QWidget* parent, const QString& trackName, const TLatLong& position,
                std::function<void()> createWaypoint);
};

class TAreaDisplayDlg : public TDialog {
public:
    TAreaDisplayDlg(QWidget* parent, double squareMetres);
};

/// What the user does not touch keeps its exact value, an unknown time or altitude included.
class TTrackPointEditDlg : public TDialog {
public:
    TTrackPointEditDlg(QWidget* parent, const TCvnTrackPoint& point);

    const TCvnTrackPoint& Point() const { return point_; }

protected:
    void Apply() override;

private:
    TCvnTrackPoint point_;
    TLocationEdit* location_;
    TCvnDistEdit* altitude_;
    QDateTimeEdit* time_;
    bool locationEdited_ = false;
    bool altitudeEdited_ = false;
    bool timeEdited_ = false;
};
