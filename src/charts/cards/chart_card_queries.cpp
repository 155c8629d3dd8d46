/*
 * Turns the packed records that the chart-card library hands to its callbacks into geo objects,
 * ports, services and stations, and converts between its integer dates and TDateTime.
 * RegisterChartCardCallbacks installs static procedures that hold no state, so each finds its
 * target through the context pointer of the running request. For chart objects, ports, services
 * and stations that is the TCvnSelvarinMap, whose lists grow; for predictions it is the station
 * itself. Order matters within a delivery: attributes and points join the object announced last,
 * port services the port announced last.
 */
#include "charts/cards/chart_card_queries.h"

#include <QLocale>

#include <cmath>
#include <cstring>

#include "charts/cards/chart_card_library.h"
#include "charts/cards/chart_card_reader.h"
#include "core/geo/great_circle.h"
#include "platform/byte_stream.h"
#include "platform/stored_text.h"

namespace {

// Above any DDMMYY date, the largest being 311299, so it can stand for "no date".
constexpr std::int32_t NoLibDate = 1000000;
constexpr int GeoObjectSize = 269;
constexpr int GeoPointSize = 16;
// The text field starts at 258 and is 256 bytes long, which ends the record at 514.
constexpr int AttributeSize = 514;
/// With the two pointers to the name and value texts, eight bytes each here.
constexpr int AttributeWithTextsSize = 532;
constexpr int PortSize = 288;
constexpr int ServiceSize = 266;
// Two unused bytes at 270 put the doubles at 272 and 280; StationRecord writes the same layout.
constexpr int StationSize = 288;
constexpr int TideDaySize = 64;
constexpr int TideStepSize = 16;
constexpr int CurrentDaySize = 128;
constexpr int CurrentStepSize = 24;
constexpr int NameSize = 256;
constexpr std::uint16_t TideStationKind = 5;
constexpr std::uint16_t CurrentStationKind = 6;
// Bounds the search for the terminating zero in memory that the library owns.
constexpr std::size_t LongestLibraryText = 65536;

// Wraps the library's memory without copying it, so the reader must not outlive the callback. The
// size must match the record, as nothing else limits the reads.
ByteReader RecordOf(const void* record, int size) {
    return ByteReader(QByteArray::fromRawData(static_cast<const char*>(record), size));
}

// Cuts the fixed 256-byte field at its first zero byte; a field without one is taken whole.
QString NameAt(ByteReader& in, std::size_t offset) {
    return FromAnsi(in.Seek(offset).View(NameSize).toByteArray().split('\0').front());
}

/// A text that the library keeps in its own memory, or empty.
QString LibraryText(quint64 address) {
    const auto* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(address));
    return text ? FromAnsi(QByteArrayView(text, static_cast<qsizetype>(strnlen(text, LongestLibraryText)))) : QString();
}

/// Version 4.4.2.2100 and later point at the name and value of an attribute.
bool AttributesCarryTexts() {
    const std::uint32_t ms = ChartCardVersionMs();
    const std::uint32_t ls = ChartCardVersionLs();
    constexpr std::uint32_t FourFour = 4 << 16 | 4;
    // The file version packs two parts into each word, so 4.4 is 262148 and 2.2100 is 133172. The
    // low word counts only when the high words are equal. An unknown version reads as 0 and so
    // selects the shorter record.
    return ms > FourFour || (ms == FourFour && ls >= (2u << 16 | 2100));
}

int StepCountFor(int hours, int step) {
    // The library's step counts three times its number in minutes: 24 hours at step 10 give 1440 /
    // 30 = 48 entries.
    return static_cast<int>(std::lround(hours * 60.0 / (step * 3.0)));
}

// Finds the first character that is not a letter, blank or quote: "dd.MM.yyyy" gives a dot. A
// pattern without one gives the fallback.
QChar SeparatorIn(const QString& format, QChar fallback) {
    for (const QChar c : format) {
        if (!c.isLetter() && c != ' ' && c != '\'') return c;
    }
    return fallback;
}

}  // namespace

// Dates and times.

TLibDateRecord DateTimeToLibDateRecord(TDateTime moment) {
    // Half a second is added because the fields below drop fractions: 11:59:59.7 becomes 12:00:00,
    // not 11:59:59. The carry can reach the date as well.
    const QDateTime time = ToQDateTime(moment + 0.5 / SecondsPerDay);
    const QDate date = time.date();
    const QTime clock = time.time();
    return {static_cast<std::uint16_t>(date.year()),    static_cast<std::uint16_t>(date.month()),
            static_cast<std::uint16_t>(date.day()),     static_cast<std::uint16_t>(clock.hour()),
            static_cast<std::uint16_t>(clock.minute()), static_cast<std::uint16_t>(clock.second())};
}

// 5 March 2024, 14:07:09 becomes 50324 and 140709. The century is lost; LibIntsToDateRecord puts
// 2000 back.
TLibDateTime LibDateRecordToInts(const TLibDateRecord& record) {
    return {record.Day * 10000 + record.Month * 100 + record.Year % 100,
            record.Hour * 10000 + record.Minute * 100 + record.Second};
}

// Does not check its input. A time of -1 wraps to second 65535 in the unsigned field, which
// LibDateRecordToDateTime then turns down.
TLibDateRecord LibIntsToDateRecord(std::int32_t date, std::int32_t time) {
    return {static_cast<std::uint16_t>(2000 + date % 100), static_cast<std::uint16_t>(date / 100 % 100),
            static_cast<std::uint16_t>(date / 10000),      static_cast<std::uint16_t>(time / 10000),
            static_cast<std::uint16_t>(time / 100 % 100),  static_cast<std::uint16_t>(time % 100)};
}

TDateTime LibDateRecordToDateTime(const TLibDateRecord& r) {
    if (r.Year > 2037 || r.Month > 12 || r.Hour > 23 || r.Minute > 59 || r.Second > 59) return 0;
    // Zero months and days pass the test above and are caught here, as is 31 April.
    const QDate date(r.Year, r.Month, r.Day);
    return date.isValid() ? ToDateTime(date, QTime(r.Hour, r.Minute, r.Second)) : 0;
}

// 63000 is 06:30:00 and gives 23400 seconds, about 0.271 of a day. Midnight also gives 0, so the
// result alone does not tell it from an invalid time.
double LibTimeToTime(std::int32_t time) {
    if (time < 0) return 0;
    const int hour = time / 10000, minute = time / 100 % 100, second = time % 100;
    if (hour > 23 || minute > 59 || second > 59) return 0;
    return (hour * 3600 + minute * 60 + second) / SecondsPerDay;
}

// Objects.

void TCvnSlvQueryGeoObject::Clear() {
    *this = {};
}

std::optional<TCvnSlvQueryAttrRecord> TCvnSlvQueryGeoObject::GetAttr(int index) const {
    if (index < 0 || index >= GetAttrCount()) return std::nullopt;
    return Attributes[index];
}

// Compares whole strings, not parts of them. A match in either list is enough to drop the
// attribute.
void TCvnSlvQueryGeoObject::RemoveExcludedAttrs(const QStringList& names, const QStringList& values) {
    std::erase_if(Attributes, [&](const TCvnSlvQueryAttrRecord& attribute) {
        return names.contains(attribute.Name, Qt::CaseInsensitive) ||
               values.contains(attribute.Value, Qt::CaseInsensitive);
    });
}

void TCvnSlvPort::Clear() {
    *this = {};
}

// The pointer leads into the vector, so adding to or clearing Services can invalidate it.
const TCvnSlvService* TCvnSlvPort::GetService(int index) const {
    return index >= 0 && index < GetServiceCount() ? &Services[index] : nullptr;
}

bool TCvnSlvPort::HasService(const TCvnSlvService& service) const {
    return std::ranges::any_of(Services, [&](const TCvnSlvService& own) { return own.Code == service.Code; });
}

QString TCvnSlvPort::GetServicesText() const {
    QString text;
    for (std::size_t i = 0; i < Services.size(); ++i) {
        // The break goes before each entry but the first, so the text has no trailing line end and
        // a leading sub-service is not indented. A heading "Harbour" with the item "Crane" gives
        // "Harbour", a line break, four blanks and "Crane".
        if (i > 0) text += Services[i].IsSubService() ? "\r\n    " : "\r\n";
        text += Services[i].Name;
    }
    return text;
}

// Nothing refreshes the two results by itself; call it again after the reference or the port's
// position changes.
void TCvnSlvPort::UpdateDistance(const TLatLong& from) {
    const TGcResult result = GreatCircleDistanceBearing(from, Position);
    Distance = result.Distance;
    Bearing = result.ForwardAzimuth;
}

void TCvnSlvQueryStationObject::Clear() {
    Id = 0;
    Name.clear();
    Kind = 0;
    C = D = 0;
}

QByteArray TCvnSlvQueryStationObject::StationRecord() const {
    ByteWriter out;
    out.I32(Id);
    // The name goes out as zeros, but its 256 bytes must be there to keep the fields behind it at
    // the offsets that the Station callback reads.
    out.Bytes(QByteArray(NameSize, '\0'));
    out.U16(Kind).I32(A).I32(B).U16(0).F64(C).F64(D);
    return out.Data();
}

std::int32_t TCvnSlvQueryStationObject::GetMoonSunInfo() {
    ByteWriter preset;
    // Presets the answer with "no date" entries, so that one the library leaves untouched reads
    // back as 0. Four pairs of 8 bytes and three groups of 12 make 68 bytes.
    for (int i = 0; i < 4; ++i) preset.I32(NoLibDate).I32(-1);
    for (int i = 0; i < 3; ++i) preset.I32(NoLibDate).I32(0).I32(0);
    QByteArray moonSun = preset.Data();
    CvnSv2StationRecord station;
    const QByteArray record = StationRecord();
    // Copies as many bytes as the target holds, so StationRecord must deliver at least that many.
    std::memcpy(station.Bytes, record.constData(), sizeof station.Bytes);
    const TLibDateTime when = LibDateRecordToInts(DateTimeToLibDateRecord(Date));
    const std::int32_t result = CvnSv2GetMoonSunInfo(station, when.Date, when.Time, moonSun);
    // Leaves before any field is assigned, which is what keeps the earlier times on failure.
    if (result <= 0) return result;
    ByteReader in(moonSun);
    const auto next = [&in] {
        // As unsigned, a negative date becomes huge and counts as none in the same comparison.
        const auto date = static_cast<std::uint32_t>(in.I32());
        const std::int32_t time = in.I32();
        return date >= NoLibDate ? 0 : LibDateRecordToDateTime(LibIntsToDateRecord(date, time));
    };
    // The calls consume the answer in sequence, so their order is the record's layout and must not
    // change.
    MoonRise = next();
    MoonSet = next();
    SunRise = next();
    SunSet = next();
    for (TMoonSunGroup& group : Groups) {
        group.Time = next();
        group.Kind = in.U8();
        // The kind is one byte padded to four; without the skip the next group's date would be
        // read from the wrong place.
        in.Skip(3);
    }
    return result;
}

QString TCvnSlvQueryStationObject::MoonSunText(TDateTime moment) {
    const QLocale locale;
    if (moment > 0) {
        const QDateTime time = ToQDateTime(moment);
        return locale.toString(time.date(), QLocale::ShortFormat) + ' ' + time.time().toString("hh:mm");
    }
    // Builds the placeholder from the locale's own pattern: "dd/MM/yyyy" becomes "--/--/----",
    // followed by " --:--".
    QString date = locale.dateFormat(QLocale::ShortFormat);
    const QChar separator = SeparatorIn(date, '/');
    for (QChar& c : date) {
        if (c != ' ' && c != separator) c = '-';
    }
    return date + " --" + SeparatorIn(locale.timeFormat(QLocale::ShortFormat), ':') + "--";
}

// The list gets its 48 entries here and never grows, because SetStep ignores an index beyond it.
// Entry 47 lies 23.5 hours after Date.
TCvnSlvTideObject::TCvnSlvTideObject() : TCvnSlvSteppedStation(StepCountFor(PredictionHours, PredictionStep)) {}

std::int32_t TCvnSlvTideObject::GetPrediction() {
    const TLibDateTime when = LibDateRecordToInts(DateTimeToLibDateRecord(Date));
    // Passes itself as context; TideDay and TideStep cast that pointer back to exactly this class
    // and fill Events and the steps before the call returns.
    return CvnSv2GetTidePrediction(Id, when.Date, when.Time, PredictionHours, this, PredictionStep);
}

TCvnSlvCurrentObject::TCvnSlvCurrentObject() : TCvnSlvSteppedStation(StepCountFor(PredictionHours, PredictionStep)) {}

std::int32_t TCvnSlvCurrentObject::GetPrediction() {
    const TLibDateTime when = LibDateRecordToInts(DateTimeToLibDateRecord(Date));
    // The context must be a TCvnSlvCurrentObject, since CurrentDay and CurrentStep cast it back
    // unchecked.
    return CvnSv2GetCurrentPredictionEx(Id, when.Date, when.Time, PredictionHours, this, PredictionStep);
}

// What the library delivers. Every procedure runs inside the request, on its thread, under the binding's lock.

struct TChartCardDelivery {
    // The cast cannot be checked: a request that ends in a callback using it must pass a
    // TCvnSelvarinMap pointer or null.
    static TCvnSelvarinMap* Reader(void* context) { return static_cast<TCvnSelvarinMap*>(context); }

    static void GeoObject(const void* record, void* context) {
        TCvnSelvarinMap* reader = Reader(context);
        if (!reader) return;
        ByteReader in = RecordOf(record, GeoObjectSize);
        auto object = std::make_unique<TCvnSlvQueryGeoObject>();
        object->Code = in.U16();
        object->Id = in.Seek(4).I32();
        object->SecondNumber = in.I32();
        object->Name = NameAt(in, 12);
        object->Kind = in.Seek(268).U8();
        // Reset before the exclusion test, so that the attributes and points following an excluded
        // object are dropped instead of joining the previous one.
        reader->delivering_ = nullptr;
        if (reader->excludedFeatures_.contains(object->Name, Qt::CaseInsensitive)) return;
        // Taken before the move empties the pointer. The object lives on the heap, so the address
        // holds while the list grows, but only as long as the list keeps the object.
        reader->delivering_ = object.get();
        reader->geoObjects_.push_back(std::move(object));
    }

    static void GeoPoint(const void* record, void* context) {
        TCvnSelvarinMap* reader = Reader(context);
        // Null here means that the object was excluded or none was announced yet.
        if (!reader || !reader->delivering_) return;
        ByteReader in = RecordOf(record, GeoPointSize);
        const double first = in.F64();
        reader->delivering_->AddPoint({first, in.F64()});
    }

    static void Attribute(const void* record, void* context) {
        TCvnSelvarinMap* reader = Reader(context);
        if (!reader || !reader->delivering_) return;
        // Decides how far the record may be read: the two text addresses exist only in the longer
        // form.
        const bool withTexts = AttributesCarryTexts();
        ByteReader in = RecordOf(record, withTexts ? AttributeWithTextsSize : AttributeSize);
        TCvnSlvQueryAttrRecord attribute;
        attribute.Code = in.U8();
        const QString text = NameAt(in, 258).trimmed();
        // Name and value share one text, parted by the first 0x01, tab or blank. "DEPTH 12.5"
        // gives the name "DEPTH" and the value "12.5"; without a separator the whole text is the
        // value and the name stays empty.
        const auto split = std::ranges::find_if(text, [](QChar c) { return c == '\x01' || c == '\t' || c == ' '; });
        QString value = text;
        if (split != text.end()) {
            const auto at = split - text.begin();
            attribute.Name = text.left(at);
            value = text.mid(at + 1);
        }
        // A further 0x01 ends the value; what follows it is ignored.
        if (const auto end = value.indexOf('\x01'); end >= 0) value = value.left(end);
        value = value.trimmed();
        if (withTexts) {
            // The addresses lie at 516 and 524. Each text replaces the parsed one only when it is
            // not empty, so name and value can come from different sources.
            const QString name = LibraryText(in.Seek(516).U64());
            const QString ownValue = LibraryText(in.U64());
            if (!name.isEmpty()) attribute.Name = name;
            if (!ownValue.isEmpty()) value = ownValue.trimmed();
        }
        // An attribute without a value is not kept, even when it has a name.
        if (value.isEmpty()) return;
        attribute.Value = value;
        reader->delivering_->Attributes.push_back(attribute);
    }

    static TCvnSlvPort ReadPort(const void* record) {
        ByteReader in = RecordOf(record, PortSize);
        TCvnSlvPort port;
        port.Id = in.I32();
        port.Name = NameAt(in, 4);
        // From 260 on the fields follow without gaps and end at 288. Latitude comes before
        // longitude, the reverse of the argument order in the position calls.
        port.Value1 = in.Seek(260).U16();
        port.Value2 = in.U16();
        port.Position.Latitude = in.F64();
        port.Position.Longitude = in.F64();
        port.Value3 = in.I32();
        port.Value4 = in.I32();
        return port;
    }

    // Shared by PortService and Service, whose records have the same layout.
    static TCvnSlvService ReadService(const void* record) {
        ByteReader in = RecordOf(record, ServiceSize);
        TCvnSlvService service;
        service.Code = in.I32();
        service.Level = in.I32();
        service.Name = NameAt(in, 8);
        service.Value = in.Seek(264).U16();
        return service;
    }

    static void Port(const void* record, void* context) {
        if (TCvnSelvarinMap* reader = Reader(context)) {
            reader->ports_.push_back(std::make_unique<TCvnSlvPort>(ReadPort(record)));
        }
    }

    static void PortService(const void* record, void* context) {
        TCvnSelvarinMap* reader = Reader(context);
        // A service belongs to the port delivered last; one that arrives before any port is
        // dropped.
        if (!reader || reader->ports_.empty()) return;
        reader->ports_.back()->Services.push_back(ReadService(record));
    }

    static void Service(const void* record, void* context) {
        if (TCvnSelvarinMap* reader = Reader(context)) {
            reader->services_.push_back(std::make_unique<TCvnSlvService>(ReadService(record)));
        }
    }

    static void Station(const void* record, void* context) {
        TCvnSelvarinMap* reader = Reader(context);
        if (!reader) return;
        ByteReader in = RecordOf(record, StationSize);
        const std::int32_t id = in.I32();
        const QString name = NameAt(in, 4);
        const std::uint16_t kind = in.Seek(260).U16();
        // Stations of other kinds are neither counted nor stored.
        if (kind != TideStationKind && kind != CurrentStationKind) return;
        // In a counting request only the totals change and no station is built.
        if (reader->counting_) {
            ++(kind == TideStationKind ? reader->counts_.Tide : reader->counts_.Current);
            return;
        }
        const auto fill = [&](TCvnSlvQueryStationObject& station) {
            station.Id = id;
            station.Name = name;
            station.Kind = kind;
            // The integers start at 262, straight after the kind, and need the unaligned reads of
            // the byte reader; the seek to 272 then passes two unused bytes.
            station.A = in.Seek(262).I32();
            station.B = in.I32();
            station.C = in.Seek(272).F64();
            station.D = in.F64();
        };
        if (kind == TideStationKind) {
            // The station is stored first and then filled in place through the reference that
            // emplace_back returns.
            fill(*reader->tideStations_.emplace_back(std::make_unique<TCvnSlvTideObject>()));
        } else {
            fill(*reader->currentStations_.emplace_back(std::make_unique<TCvnSlvCurrentObject>()));
        }
    }

    static void TideDay(const void* record, void* context) {
        auto* station = static_cast<TCvnSlvTideObject*>(context);
        if (!station) return;
        ByteReader in = RecordOf(record, TideDaySize);
        for (int i = 0; i < 4; ++i) {
            TCvnSlvTideObject::TEvent& event = station->Events[i];
            event.Kind = in.Seek(i * 16).U8();
            // The kind is stored before this test, so an unused entry is marked None while its
            // time and height keep older values. Test the kind before using them.
            if (event.Kind == static_cast<std::uint8_t>(TideKind::None)) continue;
            event.TimeOfDay = LibTimeToTime(in.Seek(i * 16 + 4).I32());
            event.Height = in.F64();
        }
    }

    static TDateTime StepTime(const TCvnSlvQueryStationObject& station, int index) {
        // Steps count from Date, including any time of day in it: index 3 is 90 minutes, or 0.0625
        // of a day, later.
        return station.Date + index * PredictionStepMinutes / 1440.0;
    }

    static void TideStep(const void* record, void* context) {
        auto* station = static_cast<TCvnSlvTideObject*>(context);
        if (!station) return;
        ByteReader in = RecordOf(record, TideStepSize);
        const int index = in.U16();
        // The height lies at 8, after unused bytes. An index past the list is ignored by SetStep.
        station->SetStep(index, {StepTime(*station, index), in.Seek(8).F64()});
    }

    static void CurrentDay(const void* record, void* context) {
        auto* station = static_cast<TCvnSlvCurrentObject*>(context);
        if (!station) return;
        ByteReader in = RecordOf(record, CurrentDaySize);
        for (int i = 0; i < 4; ++i) {
            TCvnSlvCurrentObject::TEvent& event = station->Events[i];
            // Each event takes 32 bytes: kind at 0, time at 4, speed at 8, direction at 16 and
            // second time at 24.
            event.Kind = in.Seek(i * 32).U8();
            if (event.Kind == static_cast<std::uint8_t>(CurrentKind::None)) continue;
            event.TimeOfDay = LibTimeToTime(in.Seek(i * 32 + 4).I32());
            event.Speed = in.F64();
            event.Direction = in.F64();
            event.SecondTimeOfDay = LibTimeToTime(in.I32());
        }
    }

    static void CurrentStep(const void* record, void* context) {
        auto* station = static_cast<TCvnSlvCurrentObject*>(context);
        if (!station) return;
        ByteReader in = RecordOf(record, CurrentStepSize);
        const int index = in.U16();
        // Speed is at 8 and direction right behind it at 16, so the speed must be read first.
        const double speed = in.Seek(8).F64();
        station->SetStep(index, {StepTime(*station, index), speed, in.F64()});
    }
};

// The callbacks carry no reader of their own, so one registration serves any reader or station
// passed as context.
void RegisterChartCardCallbacks() {
    CvnSv2SetGeoObjectCallback(&TChartCardDelivery::GeoObject);
    CvnSv2SetAttrCallback(&TChartCardDelivery::Attribute);
    CvnSv2SetGeoPointCallback(&TChartCardDelivery::GeoPoint);
    CvnSv2SetPortObjectCallback(&TChartCardDelivery::Port);
    CvnSv2SetServiceObjectCallback(&TChartCardDelivery::Service);
    CvnSv2SetPortServiceObjectCallback(&TChartCardDelivery::PortService);
    CvnSv2SetStationObjectCallback(&TChartCardDelivery::Station);
    // Day comes before step in both pairs. The two have the same type, so the compiler would not
    // notice a swap.
    CvnSv2SetCurrentPredictionCallbacks(&TChartCardDelivery::CurrentDay, &TChartCardDelivery::CurrentStep);
    CvnSv2SetTidePredictionCallbacks(&TChartCardDelivery::TideDay, &TChartCardDelivery::TideStep);
}
