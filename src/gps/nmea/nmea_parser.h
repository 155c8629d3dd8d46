#pragma once

#include <QFlags>

#include <chrono>
#include <map>

#include "core/objects/gps_fix.h"
#include "gps/nmea/line_splitter.h"
#include "gps/nmea/satellites.h"
#include "gps/nmea/sentence.h"

/// The numbers are stored.
enum class NmeaSentence {
    Rmc = 1,
    Gga = 2,
    Gsv = 4,
    Gsa = 8,
    Rmb = 0x10,
    Vtg = 0x20,
    Gll = 0x40,
    Dbt = 0x80,
    Dpt = 0x100
};
Q_DECLARE_FLAGS(NmeaSentences, NmeaSentence)
Q_DECLARE_OPERATORS_FOR_FLAGS(NmeaSentences)

inline constexpr NmeaSentences DepthSentences = NmeaSentence::Dbt | NmeaSentence::Dpt;
inline constexpr NmeaSentences AllSentences = NmeaSentences::fromInt(0x1FF);
/// Depths are left out, since they take the place of altitudes in the track log.
inline constexpr NmeaSentences DefaultSentences = AllSentences & ~DepthSentences;

constexpr int SentenceSetToInteger(NmeaSentences sentences) {
    return sentences.toInt();
}

constexpr NmeaSentences IntegerToSentenceSet(int mask) {
    return NmeaSentences::fromInt(mask) & AllSentences;
}

enum class FixChange {
    Position = 1,
    Time = 2,
    Vector = 4,
    Altitude = 8,
    Geoid = 0x10,
    Satellites = 0x20,
    Status = 0x40,
    MagneticVariation = 0x80,
    Depth = 0x100,
    Steering = 0x200,
    /// A fix was heard, whether or not it moved the position: a receiver at rest that repeats its position keeps
    /// its fix fresh by it.
    Heard = 0x400,
};
Q_DECLARE_FLAGS(FixChanges, FixChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(FixChanges)

/// Where the receiver itself is navigating to.
struct TReceiverSteering {
    QString Destination;
    /// Metres; positive to the right of the leg.
    double CrossTrack = 0;
    double Distance = 0;
    double Bearing = 0;
};

/// Reads NMEA 0183. A void or impossible position only ever makes the fix invalid; the last good one stays.
class TCvnNMEA {
public:
    NmeaSentences Sentences = DefaultSentences;
    /// Otherwise only GP is heard, and any depth sounder.
    bool AnyTalker = true;
    /// A time without a date that lies before the previous one belongs to the next day. Otherwise it belongs to the
    /// day that brings it nearest.
    bool LogFileMode = false;

    /// Each sentence whose checksum passes, of whatever kind, before it is read.
    std::function<void(std::string_view sentence)> OnSentence;
    /// After each sentence that told something new. A position is new when it or its time differs from the last.
    std::function<void(FixChanges changes)> OnChange;

    /// A checksum that is there must be right either way.
    void SetChecksumRequired(bool required) { checksumRequired_ = required; }

    /// Takes bytes as they come from the line.
    void ProcessText(std::string_view bytes);
    /// Takes one sentence without its line end.
    void ProcessSentence(std::string_view sentence);
    /// Forgets a sentence that was begun.
    void DropPartialSentence() { splitter_.Clear(); }

    /// Its time is below 1 until a sentence has told the date.
    const TGpsFix& Fix() const { return fix_; }
    /// Metres below the transducer, or below the keel or waterline when the sounder states an offset.
    std::optional<double> Depth() const { return depth_; }
    /// Seconds; none where the last GGA left the field empty.
    std::optional<double> DifferentialAge() const { return differentialAge_; }
    std::optional<double> HorizontalDilution() const { return dilution_; }
    int SatellitesUsed() const { return usedByGga_.value_or(satellites_.UsedCount()); }
    std::vector<TSatellite> Satellites() const { return satellites_.InView(); }
    const std::optional<TReceiverSteering>& Steering() const { return steering_; }
    /// When a sentence last told the altitude, the satellites (with the dilution) or the depth, on the program's
    /// clock, whether or not the value changed. Empty until one did.
    std::optional<std::chrono::milliseconds> LastHeard(FixChange value) const;

private:
    void ReadRmc(const TNmeaFields& fields);
    void ReadGga(const TNmeaFields& fields);
    void ReadGsv(const TNmeaFields& fields);
    void ReadGsa(const TNmeaFields& fields);
    void ReadRmb(const TNmeaFields& fields);
    void ReadVtg(const TNmeaFields& fields);
    void ReadGll(const TNmeaFields& fields);
    void ReadDbt(const TNmeaFields& fields);
    void ReadDpt(const TNmeaFields& fields);

    void TakeTime(std::optional<int> timeOfDay, std::optional<int> day = {});
    /// Gives whether the fix is valid.
    bool TakePosition(const std::optional<TLatLong>& position, bool isTimed, std::optional<bool> differential);
    void TakeVector(std::optional<double> kmPerHour, std::optional<double> course);
    void TakeValue(double& field, std::optional<double> value, FixChange change);
    void Hear(FixChange value);
    std::optional<bool> IsDifferentialMode(char mode) const;

    bool checksumRequired_ = true;
    TNmeaLineSplitter splitter_;
    FixChanges changes_;
    TGpsFix fix_;
    int day_ = 0;
    /// Milliseconds since midnight, of the last time and of the last position.
    int timeOfDay_ = -1;
    int positionTimeOfDay_ = -1;
    std::optional<double> differentialAge_;
    std::optional<double> depth_;
    std::optional<double> dilution_;
    std::optional<int> usedByGga_;
    std::optional<TReceiverSteering> steering_;
    TSatelliteTable satellites_;
    std::map<FixChange, std::chrono::milliseconds> heard_;
};

/// By the time of day alone, since the date may become known between two sentences of one fix.
bool IsSameFixTime(TDateTime earlier, TDateTime later);
/// How a fix read from a log stands to the one told before it.
enum class LoggedFix { New, SameTime };
/// Feeds a whole log to `parser` and tells `take`, while the parser holds it, of each time at which the log has a valid
/// position: `SameTime` where a later sentence of the fix told before tells more of it (where they disagree, the last
/// counts). `changes` are all that changed since `take` was last told, valid fixes or not.
void ReadNmeaFixes(TCvnNMEA& parser, const QByteArray& log,
                   const std::function<void(LoggedFix kind, FixChanges changes)>& take);
/// One fix for each time at which a log has a valid position.
std::vector<TGpsFix> ReadNmeaFixes(const QByteArray& log);
