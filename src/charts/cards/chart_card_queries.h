#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/types.h"
#include "platform/date_time.h"

// What the chart-card library tells of a chart: the objects at a point, ports with their services, services, tide and
// current stations with their predictions, and moon and sun times. The library delivers them through callbacks, inside
// the request; these are the objects that the reader builds from them.

/// The library's dates and times as their parts; the year in full.
struct TLibDateRecord {
    std::uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;

    bool operator==(const TLibDateRecord&) const = default;
};

/// A library date DDMMYY and time HHMMSS.
struct TLibDateTime {
    std::int32_t Date = 0;
    std::int32_t Time = 0;
};

TLibDateRecord DateTimeToLibDateRecord(TDateTime moment);
TLibDateTime LibDateRecordToInts(const TLibDateRecord& record);
/// The year is 2000 plus the two digits.
TLibDateRecord LibIntsToDateRecord(std::int32_t date, std::int32_t time);
/// 0 beyond 2037, month 12, 23:59:59, and for a day that the month does not have.
TDateTime LibDateRecordToDateTime(const TLibDateRecord& record);
/// The time of day as a fraction of a day; 0 when it is no time.
double LibTimeToTime(std::int32_t time);

struct TCvnSlvQueryAttrRecord {
    std::uint8_t Code = 0;
    QString Name;
    QString Value;

    bool operator==(const TCvnSlvQueryAttrRecord&) const = default;
};

/// A chart object at the queried position.
class TCvnSlvQueryGeoObject {
public:
    std::uint16_t Code = 0;
    std::int32_t Id = 0;
    std::int32_t SecondNumber = 0;
    QString Name;
    std::uint8_t Kind = 0;
    /// The two doubles of each point, in the order that the library gives them.
    std::vector<TDoublePoint> Points;
    std::vector<TCvnSlvQueryAttrRecord> Attributes;

    void Clear();
    void AddPoint(const TDoublePoint& point) { Points.push_back(point); }
    int GetAttrCount() const { return static_cast<int>(Attributes.size()); }
    /// Nothing outside the list.
    std::optional<TCvnSlvQueryAttrRecord> GetAttr(int index) const;
    /// Drops the attributes named in `names` or holding a value of `values`, in any case.
    void RemoveExcludedAttrs(const QStringList& names, const QStringList& values);
};

struct TCvnSlvService {
    std::int32_t Code = 0;
    /// 0 for a heading, else an item under the heading before it; -1 after `Clear`.
    std::int32_t Level = -1;
    QString Name;
    std::uint16_t Value = 0;

    /// Any level but 0 puts the service under the heading before it, negative ones too.
    bool IsSubService() const { return Level != 0; }
    void Clear() { *this = {}; }
};

class TCvnSlvPort {
public:
    std::int32_t Id = 0;
    QString Name;
    std::uint16_t Value1 = 0, Value2 = 0;
    TLatLong Position;
    std::int32_t Value3 = 0, Value4 = 0;
    /// Metres and degrees from the last reference position.
    double Distance = 0;
    double Bearing = 0;
    std::vector<TCvnSlvService> Services;

    void Clear();
    int GetServiceCount() const { return static_cast<int>(Services.size()); }
    /// Null outside the list.
    const TCvnSlvService* GetService(int index) const;
    /// One of its services has the same code.
    bool HasService(const TCvnSlvService& service) const;
    /// The names one a line, items under a heading indented by four blanks.
    QString GetServicesText() const;
    void UpdateDistance(const TLatLong& from);
};

/// The two doubles, two integers and kind by which the library knows a station again.
class TCvnSlvQueryStationObject {
public:
    struct TMoonSunGroup {
        std::uint8_t Kind = 0;
        TDateTime Time = 0;
    };

    virtual ~TCvnSlvQueryStationObject() = default;

    std::int32_t Id = 0;
    QString Name;
    /// 5 tide, 6 current.
    std::uint16_t Kind = 0;
    std::int32_t A = 0, B = 0;
    double C = 0, D = 0;
    /// The day that the last request was made for; set it before asking.
    TDateTime Date = 0;
    TMoonSunGroup Groups[3];
    /// 0 for none.
    TDateTime MoonRise = 0, MoonSet = 0, SunRise = 0, SunSet = 0;

    void Clear();
    /// Asks the library for the moon and sun of `Date`; on failure the times stay as they were. Gives the result.
    std::int32_t GetMoonSunInfo();
    QString MoonRiseText() const { return MoonSunText(MoonRise); }
    QString MoonSetText() const { return MoonSunText(MoonSet); }
    QString SunRiseText() const { return MoonSunText(SunRise); }
    QString SunSetText() const { return MoonSunText(SunSet); }

    /// The short date and "hh:mm", or the short date's pattern in dashes for none.
    static QString MoonSunText(TDateTime moment);

    /// The record by which the library knows the station.
    QByteArray StationRecord() const;
};

enum class TideKind : std::uint8_t { High, Low, Up, Down, Rising, Falling, None };
enum class CurrentKind : std::uint8_t {
    MaxFlood,
    MaxEbb,
    SlackBeforeFlood,
    SlackBeforeEbb,
    Flood,
    Ebb,
    Undirect,
    Slack,
    None
};

/// A station whose prediction is a day of steps, each a moment and what the station predicts for it.
template <class TStepRecord>
class TCvnSlvSteppedStation : public TCvnSlvQueryStationObject {
public:
    using TStep = TStepRecord;

    int GetStepCount() const { return static_cast<int>(steps_.size()); }
    std::optional<TStep> GetStep(int index) const {
        if (index < 0 || index >= GetStepCount()) return std::nullopt;
        return steps_[index];
    }
    /// Ignored outside the list.
    void SetStep(int index, const TStep& step) {
        if (index >= 0 && index < GetStepCount()) steps_[index] = step;
    }

protected:
    explicit TCvnSlvSteppedStation(int stepCount) : steps_(stepCount) {}

private:
    std::vector<TStep> steps_;
};

struct TCvnSlvTideStep {
    /// 0 marks an empty entry.
    TDateTime Time = 0;
    double Height = 0;
};

class TCvnSlvTideObject : public TCvnSlvSteppedStation<TCvnSlvTideStep> {
public:
    struct TEvent {
        std::uint8_t Kind = static_cast<std::uint8_t>(TideKind::None);
        /// A fraction of a day.
        double TimeOfDay = 0;
        /// Metres.
        double Height = 0;
    };

    TCvnSlvTideObject();

    TEvent Events[4];

    /// Asks the library for the day of `Date` in steps of 30 minutes. Steps that it does not deliver keep their values.
    std::int32_t GetPrediction();
};

struct TCvnSlvCurrentStep {
    TDateTime Time = 0;
    double Speed = 0;
    double Direction = 0;
};

class TCvnSlvCurrentObject : public TCvnSlvSteppedStation<TCvnSlvCurrentStep> {
public:
    struct TEvent {
        std::uint8_t Kind = static_cast<std::uint8_t>(CurrentKind::None);
        double TimeOfDay = 0;
        /// Knots.
        double Speed = 0;
        /// Degrees.
        double Direction = 0;
        double SecondTimeOfDay = 0;
    };

    TCvnSlvCurrentObject();

    TEvent Events[4];

    std::int32_t GetPrediction();
};

/// Hours of one prediction request, and minutes between its steps.
inline constexpr int PredictionHours = 24;
inline constexpr int PredictionStep = 10;
inline constexpr int PredictionStepMinutes = PredictionStep * 3;

/// Registers the procedures that build these objects; the reader calls it after opening a chart.
void RegisterChartCardCallbacks();
