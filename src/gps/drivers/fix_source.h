#pragma once

#include <QObject>

#include "gps/nmea/nmea_parser.h"

/// What has a live fix and tells of its changes: each driver, and the receiver that stands for the one in use.
class TFixSource : public QObject {
    Q_OBJECT
public:
    /// On WGS84. While it is not valid, its position is the last one that was.
    const TGpsFix& Fix() const { return fix_; }

signals:
    /// Once for each change, before the signals of its kinds.
    void OnChange(FixChanges changes);
    void OnStatusChanged();
    void OnTimeChanged();
    void OnMagneticVariationChanged();
    /// Comes last, and only for a valid position.
    void OnLocationChanged();
    /// A sentence from the receiver, or one made up in its place, without its line end.
    void OnRecReceived(const QByteArray& sentence);

protected:
    /// Takes over `fix` and raises the signals of `changes`. A position that is void or out of range is left out.
    void Announce(TGpsFix fix, FixChanges changes);

private:
    TGpsFix fix_;
};
