#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include "libraries/waypoints/waypoint.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class TCvnDistEdit;
class TLocationEdit;
class TWaypointLibrary;

/// The fields of a waypoint in its properties dialog. Until the user touches the altitude, it is the height at the
/// position entered: a height belongs to its place.
class TWaypointInfoPage : public QWidget {
    Q_OBJECT
public:
    TWaypointInfoPage(const TCvnWP& waypoint, QWidget* parent);

    bool HasName() const;
    /// Writes only what the user changed, since the fields round what they show. When an entry is wrong it throws
    /// and writes nothing.
    void WriteTo(TCvnWP& waypoint) const;

private:
    struct TEntries {
        QString Comment;
        QString Description;
        double Proximity = 0;
        double Altitude = 0;
        TDateTime LocalTime = 0;
        std::optional<TLatLong> Location;
    };

    void Fill(const TCvnWP& waypoint);
    void ShowAltitude(double metres);
    /// The waypoint's own altitude at its own position, elsewhere what the library knows of the height there.
    void FollowHeight();
    /// Shows the date and time in the pickers, or that there is none.
    void ShowDateKnown(bool known);
    TEntries Entries() const;

    QLineEdit* name_;
    QLineEdit* comment_;
    TCvnDistEdit* proximity_;
    QCheckBox* dateKnown_;
    QDateEdit* date_;
    QTimeEdit* time_;
    QCheckBox* altitudeKnown_;
    TCvnDistEdit* altitude_;
    TLocationEdit* location_;
    QPlainTextEdit* description_;
    TEntries shown_;
    QPointer<TWaypointLibrary> library_;
    bool altitudeTyped_ = false;
    bool followingHeight_ = false;
};
