#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/types.h"
#include "platform/date_time.h"

/// One position report. What the vessel gave as "not available" is empty.
struct TAisNavPoint {
    static constexpr int StatusNotDefined = 15;

    /// Fails `IsValidLatLong` when there is none.
    TLatLong Position = InvalidLatLong;
    /// Of reception, in UTC.
    TDateTime Time = 0;
    /// Over ground, in km/h.
    std::optional<double> Speed;
    std::optional<double> Course;
    std::optional<double> Heading;
    /// Degrees a minute, positive to starboard.
    std::optional<double> RateOfTurn;
    int Status = StatusNotDefined;
};

/// Metres from the antenna; 0 when not given.
struct TShipDimensions {
    int ToBow = 0;
    int ToStern = 0;
    int ToPort = 0;
    int ToStarboard = 0;

    bool operator==(const TShipDimensions&) const = default;
};

/// What messages 5 and 24 B both tell.
struct TShipParticulars {
    QString CallSign;
    int ShipType = 0;
    TShipDimensions Dimensions;
};

struct TEta {
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
};

struct TVoyage {
    int ImoNumber = 0;
    TEta Eta;
    /// Metres.
    double Draught = 0;
    QString Destination;
};

/// Message 4.
struct TBaseStationReport {
    TLatLong Position;
    /// 0 when the station gives no proper time.
    TDateTime Utc = 0;
};

/// Messages 5 and 24. Each part of the latter has only some of these.
struct TStaticReport {
    std::optional<QString> Name;
    std::optional<TShipParticulars> Particulars;
    std::optional<TVoyage> Voyage;
};

/// A message of ITU-R M.1371, of type 1 to 5, 18 or 24.
struct TAisMessage {
    int Type = 0;
    int Mmsi = 0;
    /// It came in a VDO sentence.
    bool OwnShip = false;
    std::variant<TAisNavPoint, TBaseStationReport, TStaticReport> Report;

    bool IsClassB() const;
};

/// Joins the fragments of VDM and VDO sentences and decodes them.
class TAisSentenceReader {
public:
    /// The message that this sentence completes. Nothing for a fragment, for another type and for whatever is damaged.
    std::optional<TAisMessage> Read(std::string_view sentence);

private:
    /// A message of which the first parts have come. A part that comes again replaces the one held.
    struct TPending {
        char Channel = 0;
        bool OwnShip = false;
        std::string SequenceId;
        int Count = 0;
        std::vector<std::string> Parts;
    };

    /// Messages told apart by their sequence ids may come interleaved; the oldest goes when more are waiting.
    std::deque<TPending> pending_;
};
