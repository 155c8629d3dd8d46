#pragma once

#include <QByteArrayList>

#include "app/camera/line_of_sight.h"

// The camera pointing system's messages, in the frames of RFC 1662.

/// The opening flag, then the escaped data and check sequence. The next frame's flag ends it.
QByteArray EncodeFrame(const QByteArray& data);

class TFrameReader {
public:
    /// The data of the sound frames that these bytes complete.
    QByteArrayList Read(const QByteArray& bytes);

private:
    enum class State { Hunting, InFrame, AfterEscape };

    State state_ = State::Hunting;
    /// Unescaped, with its check sequence.
    QByteArray frame_;
};

struct TPointingReport {
    TObserver Camera;
    double ElevationAngle = 0;
};

/// Nothing for any other message, and for an impossible position.
std::optional<TPointingReport> ReadPointingReport(const QByteArray& data);
QByteArray WriteTargetAnswer(const TLatLong& position, double height);
