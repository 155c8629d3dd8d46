/*
 * Turns waypoints and track points into the byte records that Garmin receivers exchange, and back,
 * and works out which record formats a receiver speaks. FillFromProductTable assigns the
 * capability sets from a product id and version, while AddProtocolArray adds the entries of a
 * protocol array to them. The coders take such a set, pick one format from it through FirstOf and
 * work at the byte offsets of that layout, sharing helpers for the 58 bytes that many layouts
 * begin with. An absent measurement is 1.0e25 in a record, and 0 or NoAltitude in the program.
 * Depending on the format, a record that is too short raises ECorvane or leaves fields as they
 * were.
 */
#include "receivers/garmin/garmin_records.h"

#include <array>
#include <cmath>
#include <map>
#include <span>

#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/stored_text.h"

using enum TGarminFormat;

namespace {

// Semicircles divide the half turn of 180 degrees into 2^31 steps, so this is 2^31 / 180 and the
// constant below is its inverse.
constexpr double DegreesToSemicircles = 11930464.71;
constexpr double SemicirclesToDegrees = 8.381903172e-8;
/// 1989-12-31 as a date-time.
constexpr TDateTime GarminEpoch = 32873;
/// The float 1.0e25 (69045951 hex) that stands for "no value".
constexpr float NoValue = 1.0e25F;
// Readers compare with this lower bound and not with NoValue itself, so a float that is merely
// close to 1.0e25 still counts as absent.
constexpr float NoValueFrom = 1.0e24F;
// Marks an unknown altitude inside the program. It lies below the -1e6 limit that the encoders
// test, so an altitude that was read as absent is written as NoValue again.
constexpr float NoAltitude = -1e7F;

[[noreturn]] void ThrowShortPacket() {
    throw ECorvane(Translate("G09930", "Short Packet"));
}

// The attribute matters to EncodeGarminWaypoint, whose switch ends in this call with no return
// after it.
[[noreturn]] void ThrowUnsupportedWaypoint() {
    throw ECorvane(Translate("G09940", "Unsupported waypoint format"));
}

// Pairs the number that a receiver sends with its enumerator. DataTypes and Protocols are separate
// tables because the same number can occur in both, as 100 does for D100 and A100.
struct TNumbered {
    int Number;
    TGarminFormat Format;
};

constexpr TNumbered DataTypes[]{
    {100, GF_D100}, {101, GF_D101}, {102, GF_D102}, {103, GF_D103}, {104, GF_D104}, {105, GF_D105}, {106, GF_D106},
    {107, GF_D107}, {108, GF_D108}, {109, GF_D109}, {110, GF_D110}, {120, GF_D120}, {150, GF_D150}, {151, GF_D151},
    {152, GF_D152}, {154, GF_D154}, {155, GF_D155}, {200, GF_D200}, {201, GF_D201}, {202, GF_D202}, {210, GF_D210},
    {300, GF_D300}, {301, GF_D301}, {302, GF_D302}, {303, GF_D303}, {304, GF_D304}, {310, GF_D310}, {311, GF_D311},
    {312, GF_D312}, {400, GF_D400}, {403, GF_D403}, {450, GF_D450}, {500, GF_D500}, {501, GF_D501}, {550, GF_D550},
    {551, GF_D551}, {600, GF_D600}, {650, GF_D650}, {700, GF_D700}, {800, GF_D800}, {906, GF_D906},
};

constexpr TNumbered Protocols[]{
    {100, GF_A100},   {200, GF_A200},   {201, GF_A201},   {300, GF_A300},   {301, GF_A301},
    {302, GF_A302},   {400, GF_A400},   {500, GF_A500},   {600, GF_A600},   {650, GF_A650},
    {700, GF_A700},   {800, GF_A800},   {906, GF_A906},   {1000, GF_A1000}, {1002, GF_A1002},
    {1004, GF_A1004}, {1005, GF_A1005}, {1006, GF_A1006}, {1009, GF_A1009},
};

// The order is the preference: FirstOf takes the first entry here that the receiver has. D120 is a
// known data type but is left out, so it is not picked as a waypoint layout.
constexpr std::array WaypointFormats{GF_D100, GF_D101, GF_D102, GF_D103, GF_D104, GF_D105, GF_D106, GF_D107,
                                     GF_D108, GF_D109, GF_D110, GF_D150, GF_D151, GF_D152, GF_D154, GF_D155};
constexpr std::array TrackPointFormats{GF_D300, GF_D301, GF_D302, GF_D303, GF_D304};

// The position in the array is the colour index in the receiver, so entries must not be reordered.
constexpr std::array<std::uint32_t, 16> GarminColors{0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                                     0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                                     0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

template <class TRange, class T>
bool Contains(const TRange& range, const T& value) {
    return std::ranges::find(range, value) != std::ranges::end(range);
}

// Walks the choices and not the set, so the order of the choices decides. A set with D103 and D108
// gives D103 for waypoints, and a set with none of the choices gives GF_UNKNOWN.
TGarminFormat FirstOf(const TGarminFormatSet& formats, std::span<const TGarminFormat> choices) {
    const auto found = std::ranges::find_if(choices, [&](TGarminFormat format) { return formats.Has(format); });
    return found == choices.end() ? GF_UNKNOWN : *found;
}

// Decoding

QString Trimmed(QByteArrayView bytes) {
    // Cuts each character up to the space at both ends, control characters and NULs included,
    // which removes the padding of fixed-width fields. Text of padding alone becomes empty.
    QString text = FromAnsi(bytes);
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] <= ' ') ++first;
    while (last > first && text[last - 1] <= ' ') --last;
    return text.mid(first, last - first);
}

/// The text up to the first NUL, or to the end.
QString ZeroEnded(const QByteArray& record, qsizetype offset, qsizetype* end = nullptr) {
    // An offset at or past the end gives an empty text, so a record that stops before its strings
    // is accepted.
    if (offset >= record.size()) {
        if (end) *end = record.size();
        return {};
    }
    qsizetype stop = record.indexOf('\0', offset);
    if (stop < 0) stop = record.size();
    // One past the NUL, where the next string starts. For "AB", NUL, "CD" read from 0, the stop is
    // 2 and the end 3. Without a NUL the end is size + 1, which DecodeStringsAt takes as no
    // further string.
    if (end) *end = stop + 1;
    return FromAnsi(QByteArrayView(record).sliced(offset, stop - offset));
}

TLatLong PositionAt(const QByteArray& record, qsizetype offset) {
    ByteReader in(record);
    in.Seek(offset);
    // Latitude is read into a variable first because C++ does not fix the order in which function
    // arguments are evaluated. Two reads in the call below could swap the coordinates.
    const std::int32_t latitude = in.I32();
    return SemicirclesToLatLong(latitude, in.I32());
}

// Copies the bytes because fields lie at offsets such as 14 or 58 that need not suit the alignment
// of T. Nothing is checked here: the caller must have made sure that offset + sizeof(T) bytes
// exist. The bytes are taken in the order of the host.
template <class T>
T NumberAt(const QByteArray& record, qsizetype offset) {
    T value;
    std::memcpy(&value, record.constData() + offset, sizeof(T));
    return value;
}

// An absent proximity becomes 0, which FieldsOf turns back into NoValue. NaN fails the comparison
// and also gives 0.
float ProximityOf(float value) {
    return value <= NoValueFrom ? value : 0;
}

// Absent, infinite and NaN altitudes all become NoAltitude, since 0 is a real altitude and cannot
// stand for a missing one.
float AltitudeOf(float value) {
    return value < NoValueFrom && std::isfinite(value) ? value : NoAltitude;
}

// Reads the start that D100 shares with many later layouts: name in 0 to 5, position in 6 to 13,
// time in 14 to 17 and comment in 18 to 57, together 58 bytes. Callers may rely on those bytes
// after it returns and check just the size of their own additions.
void DecodeD100Part(const QByteArray& record, TGarminWaypoint& waypoint) {
    if (record.size() < 58) ThrowShortPacket();
    const QByteArrayView view(record);
    waypoint.Name = Trimmed(view.sliced(0, 6));
    waypoint.Position = PositionAt(record, 6);
    waypoint.Time = GarminTimeToDateTime(NumberAt<std::uint32_t>(record, 14));
    waypoint.Comment = Trimmed(view.sliced(18, 40));
}

// Reads a name and then a comment that directly follows its NUL. If the record ends with the name,
// the comment in the waypoint stays as it was.
void DecodeStringsAt(const QByteArray& record, qsizetype offset, TGarminWaypoint& waypoint) {
    qsizetype next = 0;
    waypoint.Name = ZeroEnded(record, offset, &next);
    if (next < record.size()) waypoint.Comment = ZeroEnded(record, next);
}

void DecodeD108Family(const QByteArray& record, TGarminFormat format, TGarminWaypoint& waypoint) {
    // The size of the part before the strings, and so also the offset of the name. D109 adds 4
    // bytes to the 48 of D108, and D110 another 10. A shorter record leaves the waypoint untouched
    // and raises nothing.
    const qsizetype fixed = format == GF_D108 ? 48 : format == GF_D109 ? 52 : 62;
    if (record.size() < fixed) return;
    // D108 gives the display mode a whole byte, while D109 and D110 keep it in bits 5 and 6. A
    // byte of 95 gives 95 >> 5 = 2, the mode that EncodeD108Family packed.
    waypoint.Display =
        format == GF_D108 ? static_cast<std::uint8_t>(record[2]) : (static_cast<std::uint8_t>(record[2]) >> 5) & 3;
    waypoint.Symbol = NumberAt<std::uint16_t>(record, 4);
    waypoint.Position = PositionAt(record, 24);
    waypoint.Altitude = AltitudeOf(NumberAt<float>(record, 32));
    waypoint.Proximity = ProximityOf(NumberAt<float>(record, 40));
    if (format == GF_D110) {
        const auto time = NumberAt<std::uint32_t>(record, 56);
        waypoint.Time = time == 0xFFFFFFFF ? 0 : GarminTimeToDateTime(time);
    }
    DecodeStringsAt(record, fixed, waypoint);
}

// Encoding

QByteArray Blanks(qsizetype size) {
    return QByteArray(size, ' ');
}

// Overwrites bytes in place and drops what would pass the end, so a record keeps its size. The
// offset must lie within the record, or the remaining length would be negative.
void Put(QByteArray& record, qsizetype offset, QByteArrayView bytes) {
    std::memcpy(record.data() + offset, bytes.data(), std::min(bytes.size(), record.size() - offset));
}

// Cuts the encoded bytes to the field width. A shorter text leaves the rest of the field as it
// was, which is why the fixed-width records start out as blanks.
void PutText(QByteArray& record, qsizetype offset, qsizetype width, const QString& text) {
    Put(record, offset, ToAnsi(text).left(width));
}

// The type of the value sets how many bytes are written, so a caller must pass exactly the type of
// the field: 2 bytes for std::uint16_t, 4 for float.
template <class T>
void PutNumber(QByteArray& record, qsizetype offset, T value) {
    Put(record, offset, QByteArrayView(reinterpret_cast<const char*>(&value), sizeof(T)));
}

void PutPosition(QByteArray& record, qsizetype offset, const TLatLong& location) {
    const auto [latitude, longitude] = LatLongToSemicircles(location);
    PutNumber(record, offset, latitude);
    PutNumber(record, offset + 4, longitude);
}

// Values of a waypoint already converted to their types in the record, so that PutNumber writes
// the right width and the layouts agree on how absent values look.
struct TEncodedFields {
    std::uint16_t Symbol;
    std::uint8_t SymbolByte;
    float Proximity;
    float Altitude;
    std::uint32_t Time;
};

TEncodedFields FieldsOf(const TCvnBaseWaypoint& waypoint) {
    // A negative IconIndex means no icon. It becomes 18 in layouts with a two-byte symbol and 0 in
    // SymbolByte.
    return {.Symbol = static_cast<std::uint16_t>(waypoint.IconIndex < 0 ? 18 : waypoint.IconIndex),
            .SymbolByte = static_cast<std::uint8_t>(waypoint.IconIndex < 0 ? 0 : waypoint.IconIndex),
            .Proximity = waypoint.Proximity() > 0 ? static_cast<float>(waypoint.Proximity()) : NoValue,
            .Altitude = waypoint.Altitude > -1e6 ? static_cast<float>(waypoint.Altitude) : NoValue,
            .Time = DateTimeToGarminTime(waypoint.Time)};
}

// Counterpart of DecodeD100Part. The size must be at least 58; bytes from 58 on are blanks for the
// caller to fill. Name and comment are put in upper case and cut to 6 and 40 bytes.
QByteArray EncodeD100Part(const TCvnBaseWaypoint& waypoint, qsizetype size) {
    QByteArray record = Blanks(size);
    PutText(record, 0, 6, waypoint.Name().toUpper());
    PutPosition(record, 6, waypoint.Location());
    PutNumber(record, 14, FieldsOf(waypoint).Time);
    PutText(record, 18, 40, waypoint.Comment().toUpper());
    return record;
}

// Display codes of D104 and D155: mode 1 is 1, mode 2 is 5 and other modes are 3. The decoder
// turns 5 back into 2 and 3 into 0.
std::uint8_t DisplayCode(int mode) {
    return mode == 1 ? 1 : mode == 2 ? 5 : 3;
}

QByteArray EncodeD108Family(const TCvnBaseWaypoint& waypoint, TGarminFormat format) {
    const TEncodedFields fields = FieldsOf(waypoint);
    ByteWriter out;
    if (format == GF_D108) {
        out.U8(0).U8(0xFF).U8(static_cast<std::uint8_t>(waypoint.DeviceDisplay)).U8(0x60);
    } else {
        // The mode goes into bits 5 and 6 with the five bits below set: mode 2 gives 2 * 32 + 31 =
        // 95.
        out.U8(1).U8(0).U8(static_cast<std::uint8_t>((waypoint.DeviceDisplay & 3) * 32 + 31));
        out.U8(format == GF_D109 ? 0x70 : 0x80);
    }
    // The writer appends, so each length here fixes the offsets behind it. Four bytes, the symbol
    // and 6 + 12 fill bytes put the latitude at 24, where the decoder looks for it; altitude then
    // falls at 32 and proximity at 40.
    out.U16(fields.Symbol).Fill(6, '\0').Fill(12, '\xFF');
    const auto [latitude, longitude] = LatLongToSemicircles(waypoint.Location());
    out.I32(latitude).I32(longitude).F32(fields.Altitude).F32(NoValue).F32(fields.Proximity).Fill(4, ' ');
    if (format != GF_D108) out.U32(0xFFFFFFFF);
    if (format == GF_D110) out.F32(NoValue).U32(fields.Time).U16(0);
    QByteArray record = out.Data();
    // Both strings keep their full length, so the record has no fixed size, and
    // EncodeGarminWaypointToFit shortens exactly these. The four NULs after them read as four
    // empty strings.
    record += ToAnsi(waypoint.Name()) + '\0' + ToAnsi(waypoint.Comment()) + '\0';
    record += QByteArray(4, '\0');
    return record;
}

QByteArray EncodeD150Family(const TCvnBaseWaypoint& waypoint, TGarminFormat format) {
    const TEncodedFields fields = FieldsOf(waypoint);
    if (format == GF_D150) {
        QByteArray record = Blanks(115);
        PutText(record, 0, 6, waypoint.Name());
        record[8] = 4;
        PutPosition(record, 9, waypoint.Location());
        // The type is spelled out because a plain 0 is an int, which would cover four bytes
        // instead of the two at 17 and 18.
        PutNumber<std::uint16_t>(record, 17, 0);
        PutText(record, 75, 40, waypoint.Comment());
        return record;
    }
    // These layouts extend the D100 part to 124 bytes. D154 adds a symbol at 124 and D155 also a
    // display code at 126, so the size alone tells below which fields to write.
    const qsizetype size = format == GF_D151 || format == GF_D152 ? 124 : format == GF_D154 ? 126 : 127;
    QByteArray record = EncodeD100Part(waypoint, size);
    PutNumber(record, 58, fields.Proximity);
    record[122] = 0;
    record[123] = format == GF_D151 ? 2 : 4;
    if (size >= 126) PutNumber(record, 124, fields.Symbol);
    if (size >= 127) record[126] = static_cast<char>(DisplayCode(waypoint.DeviceDisplay));
    return record;
}

}  // namespace

QString GarminPacketName(int id) {
    static const std::map<int, const char*> names{
        {6, "PID_ACK_BYTE"},
        {10, "PID_COMMAND_DATA"},
        {12, "PID_XFER_CMPLT"},
        {14, "PID_DATE_TIME_DATA"},
        {17, "PID_POSITION_DATA"},
        {19, "PID_PRX_WPT_DATA"},
        {21, "PID_NAK_BYTE"},
        {27, "PID_RECORDS"},
        {29, "PID_RTE_HDR"},
        {30, "PID_RTE_WPT_DATA"},
        {31, "PID_ALMANAC_DATA"},
        {34, "PID_TRK_DATA"},
        {35, "PID_WPT_DATA"},
        {51, "PID_PVT_DATA"},
        {98, "PID_RTE_LINK_DATA"},
        {99, "PID_TRK_HDR"},
        {114, "PID_SAT_DATA"},
        {134, "PID_FLIGHTBOOK_RECORD"},
        {149, "PID_LAP"},
        {152, "PID_WPT_CAT"},
        {248, "PID_EXT_PRODUCT_DATA"},
        {253, "PID_PROTOCOL_ARRAY"},
        {254, "PID_PRODUCT_RQST"},
        {255, "PID_PRODUCT_DATA"},
        {990, "PID_RUN"},
        {991, "PID_WORKOUT"},
        {992, "PID_WORKOUT_OCCURRENCE"},
        {993, "PID_FITNESS_USER_PROFILE"},
        {994, "PID_WORKOUT_LIMITS"},
        {1061, "PID_COURSE"},
        {1062, "PID_COURSE_LAP"},
        {1064, "PID_COURSE_TRK_HDR"},
        {1065, "PID_COURSE_TRK_DATA"},
        {1066, "PID_COURSE_LIMITS"},
    };
    if (const auto found = names.find(id); found != names.end()) return found->second;
    // Gives the id in hexadecimal, padded to two digits, and in decimal: 5 becomes "Unknown (05 /
    // 5)".
    return QString("Unknown (%1 / %2)").arg(QString::number(id, 16).toUpper().rightJustified(2, '0')).arg(id);
}

// Matches exactly and looks for no nearest colour. A colour outside the palette gives 255, which
// GarminColorToColor turns into 0xFF0000, so such a colour does not survive a round trip.
std::uint8_t ColorToGarminColor(std::uint32_t color) {
    const auto found = std::ranges::find(GarminColors, color);
    return found == GarminColors.end() ? 255 : static_cast<std::uint8_t>(found - GarminColors.begin());
}

std::uint32_t GarminColorToColor(std::uint8_t index) {
    return index < GarminColors.size() ? GarminColors[index] : 0xFF0000;
}

std::pair<std::int32_t, std::int32_t> LatLongToSemicircles(const TLatLong& location) {
    const auto convert = [](double degrees) {
        // Clamping comes before the cast because +180 degrees rounds to 2147483648, one more than
        // std::int32_t holds, and converting it would be undefined. It is stored as 2147483647.
        return static_cast<std::int32_t>(
            std::clamp(std::round(degrees * DegreesToSemicircles), -2147483648.0, 2147483647.0));
    };
    return {convert(location.Latitude), convert(location.Longitude)};
}

TLatLong SemicirclesToLatLong(std::int32_t latitude, std::int32_t longitude) {
    return {latitude * SemicirclesToDegrees, longitude * SemicirclesToDegrees};
}

std::uint32_t DateTimeToGarminTime(TDateTime time) {
    const double seconds = std::round((time - GarminEpoch) * SecondsPerDay);
    // Times at or before the epoch, an unset time of 0 among them, become 0. The negated test also
    // catches NaN, which a plain comparison with <= 0 would let through to the cast.
    if (!(seconds > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(seconds, 4294967295.0));
}

TDateTime GarminTimeToDateTime(std::uint32_t value) {
    // Read as signed, so values from 0x80000000 up, including the filler 0xFFFFFFFF, turn negative
    // and count as no time, as 0 does. A value of 86400 gives 32874, one day after the epoch.
    const auto seconds = static_cast<std::int32_t>(value);
    return seconds > 0 ? GarminEpoch + seconds / SecondsPerDay : 0;
}

TGarminFormat WaypointFormatOf(const TGarminFormatSet& formats) {
    return FirstOf(formats, WaypointFormats);
}

// Fills in what the record holds. Fields that the layout lacks, or that a short record does not
// reach, keep the values the caller put into the waypoint, so it should arrive with its defaults.
// Layouts built on D100 raise an error below 58 bytes, while the others skip what is missing.
void DecodeGarminWaypoint(const QByteArray& record, const TGarminFormatSet& formats, TGarminWaypoint& waypoint) {
    const TGarminFormat format = WaypointFormatOf(formats);
    const qsizetype size = record.size();
    switch (format) {
        case GF_D100: return DecodeD100Part(record, waypoint);
        case GF_D101:
        case GF_D102:
            DecodeD100Part(record, waypoint);
            // D101 ends in a one-byte symbol at 62 and D102 in a two-byte one, hence 63 and 64
            // bytes. A shorter record still yields its D100 part.
            if (size >= (format == GF_D101 ? 63 : 64)) {
                waypoint.Proximity = ProximityOf(NumberAt<float>(record, 58));
                waypoint.Symbol =
                    format == GF_D101 ? static_cast<std::uint8_t>(record[62]) : NumberAt<std::uint16_t>(record, 62);
            }
            return;
        case GF_D103:
            DecodeD100Part(record, waypoint);
            if (size >= 60) {
                waypoint.Symbol = static_cast<std::uint8_t>(record[58]);
                waypoint.Display = static_cast<std::uint8_t>(record[59]);
            }
            return;
        case GF_D104:
            DecodeD100Part(record, waypoint);
            if (size >= 65) {
                waypoint.Proximity = ProximityOf(NumberAt<float>(record, 58));
                waypoint.Symbol = NumberAt<std::uint16_t>(record, 62);
                const int code = static_cast<std::uint8_t>(record[64]);
                waypoint.Display = code <= 1 ? 1 : code == 5 ? 2 : 0;
            }
            return;
        case GF_D105:
        case GF_D106: {
            // D106 puts 14 bytes in front of the position and is otherwise read like D105: symbol
            // at base + 8 and name from base + 10, which is 24 for D106.
            const qsizetype base = format == GF_D105 ? 0 : 14;
            if (size >= base + 8) waypoint.Position = PositionAt(record, base);
            if (size >= base + 10) waypoint.Symbol = NumberAt<std::uint16_t>(record, base + 8);
            if (size > base + 10) waypoint.Name = ZeroEnded(record, base + 10);
            return;
        }
        case GF_D107:
            DecodeD100Part(record, waypoint);
            if (size >= 65) {
                waypoint.Symbol = static_cast<std::uint8_t>(record[58]);
                waypoint.Display = static_cast<std::uint8_t>(record[59]);
                waypoint.Proximity = ProximityOf(NumberAt<float>(record, 60));
            }
            return;
        case GF_D108:
        case GF_D109:
        case GF_D110: return DecodeD108Family(record, format, waypoint);
        case GF_D150:
            if (size < 115) return;
            waypoint.Name = Trimmed(QByteArrayView(record).sliced(0, 6));
            waypoint.Position = PositionAt(record, 9);
            waypoint.Comment = Trimmed(QByteArrayView(record).sliced(75, 40));
            return;
        case GF_D151:
        case GF_D152:
        case GF_D154:
        case GF_D155:
            DecodeD100Part(record, waypoint);
            if (size >= 62) waypoint.Proximity = ProximityOf(NumberAt<float>(record, 58));
            // The comparison needs the enumerators of D151, D152, D154 and D155 to stay in
            // ascending order.
            if (format >= GF_D154 && size >= 126) waypoint.Symbol = NumberAt<std::uint16_t>(record, 124);
            if (format == GF_D155 && size >= 127) {
                const int code = static_cast<std::uint8_t>(record[126]);
                waypoint.Display = code == 1 ? 1 : code == 5 ? 2 : 0;
            }
            return;
        default: ThrowUnsupportedWaypoint();
    }
}

// Uses the same choice of format as DecodeGarminWaypoint, so both directions agree for one
// capability set. A set without a waypoint layout raises ECorvane.
QByteArray EncodeGarminWaypoint(const TCvnBaseWaypoint& waypoint, const TGarminFormatSet& formats) {
    const TGarminFormat format = WaypointFormatOf(formats);
    const TEncodedFields fields = FieldsOf(waypoint);
    switch (format) {
        case GF_D100: return EncodeD100Part(waypoint, 58);
        case GF_D101:
        case GF_D102: {
            QByteArray record = EncodeD100Part(waypoint, format == GF_D101 ? 63 : 64);
            if (format == GF_D101) {
                PutNumber(record, 58, waypoint.Proximity() != 0 ? static_cast<float>(waypoint.Proximity()) : NoValue);
                // An absent icon is 18 in this byte, whereas D103 and D107 write the 0 of
                // SymbolByte.
                record[62] = static_cast<char>(waypoint.IconIndex < 0 ? 18 : fields.SymbolByte);
            } else {
                PutNumber(record, 58, fields.Proximity);
                PutNumber(record, 62, fields.Symbol);
            }
            return record;
        }
        case GF_D103: {
            QByteArray record = EncodeD100Part(waypoint, 60);
            record[58] = static_cast<char>(fields.SymbolByte);
            record[59] = static_cast<char>(waypoint.DeviceDisplay);
            return record;
        }
        case GF_D104: {
            QByteArray record = EncodeD100Part(waypoint, 65);
            PutNumber(record, 58, fields.Proximity);
            PutNumber(record, 62, fields.Symbol);
            record[64] = static_cast<char>(waypoint.DeviceDisplay == 0 ? 3 : DisplayCode(waypoint.DeviceDisplay));
            return record;
        }
        case GF_D105:
        case GF_D106: {
            ByteWriter out;
            if (format == GF_D106) out.U8(0).Fill(13, '\0');
            const auto [latitude, longitude] = LatLongToSemicircles(waypoint.Location());
            out.I32(latitude).I32(longitude).U16(fields.Symbol);
            QByteArray record = out.Data() + ToAnsi(waypoint.Name()) + '\0';
            if (format == GF_D106) record += '\0';
            return record;
        }
        case GF_D107: {
            QByteArray record = EncodeD100Part(waypoint, 65);
            record[58] = static_cast<char>(fields.SymbolByte);
            record[59] = static_cast<char>(waypoint.DeviceDisplay);
            PutNumber(record, 60, fields.Proximity);
            record[64] = 0;
            return record;
        }
        case GF_D108:
        case GF_D109:
        case GF_D110: return EncodeD108Family(waypoint, format);
        case GF_D150:
        case GF_D151:
        case GF_D152:
        case GF_D154:
        case GF_D155: return EncodeD150Family(waypoint, format);
        default: ThrowUnsupportedWaypoint();
    }
}

QByteArray EncodeGarminWaypointToFit(const TCvnBaseWaypoint& waypoint, const TGarminFormatSet& formats,
                                     qsizetype maxSize) {
    QByteArray record = EncodeGarminWaypoint(waypoint, formats);
    if (record.size() <= maxSize) return record;
    // Works on a copy, so the caller's waypoint keeps its full texts.
    TCvnBaseWaypoint shortened(waypoint);
    const qsizetype excess = record.size() - maxSize;
    QString comment = shortened.Comment();
    // The comment gives way before the name. With 10 bytes too many and a comment of 4 characters,
    // the comment is emptied and the name loses the other 6.
    const qsizetype fromComment = std::min(excess, comment.size());
    shortened.SetComment(comment.left(comment.size() - fromComment));
    const QString& name = shortened.Name();
    // Held at 0 because QString::left returns the whole string for a negative length, which would
    // keep the name uncut.
    shortened.SetName(name.left(std::max<qsizetype>(0, name.size() - (excess - fromComment))));
    return EncodeGarminWaypoint(shortened, formats);
}

// Gives false when the receiver has no known track point layout and raises ECorvane for a short
// record. The point is reset first, so no value of an earlier point remains.
bool DecodeGarminTrackPoint(const QByteArray& record, const TGarminFormatSet& formats, TCvnTrackPoint& point) {
    point = {};
    const TGarminFormat format = FirstOf(formats, TrackPointFormats);
    if (format == GF_UNKNOWN) return false;
    // Each format in TrackPointFormats needs an entry here, because `at` throws for a missing key.
    static const std::map<TGarminFormat, qsizetype> sizes{
        {GF_D300, 13}, {GF_D301, 21}, {GF_D302, 25}, {GF_D303, 20}, {GF_D304, 23}};
    if (record.size() < sizes.at(format)) ThrowShortPacket();
    point.Location = PositionAt(record, 0);
    const auto time = NumberAt<std::uint32_t>(record, 8);
    point.Time = time == 0xFFFFFFFF ? 0 : GarminTimeToDateTime(time);
    point.Altitude = format == GF_D300 ? NoAltitude : AltitudeOf(NumberAt<float>(record, 12));
    if (format == GF_D300 || format == GF_D301 || format == GF_D302) {
        // The segment flag is the last byte of these three layouts, at 12, 20 or 24, one less than
        // the sizes above. D303 and D304 have no such flag, and their points keep the default.
        const qsizetype flag = format == GF_D300 ? 12 : format == GF_D301 ? 20 : 24;
        point.SetStartsSegment(record[flag] != 0);
    }
    if (format == GF_D304) {
        const float distance = NumberAt<float>(record, 16);
        point.LegDistance = distance < NoValueFrom && std::isfinite(distance) ? distance : 0;
    }
    return true;
}

// Position and time take the first 12 bytes in each layout; the switch adds the rest. An empty
// array means that the receiver has no known track point layout.
QByteArray EncodeGarminTrackPoint(const TCvnTrackPoint& point, const TGarminFormatSet& formats,
                                  std::uint32_t d303Tail) {
    const TGarminFormat format = FirstOf(formats, TrackPointFormats);
    if (format == GF_UNKNOWN) return {};
    ByteWriter out;
    const auto [latitude, longitude] = LatLongToSemicircles(point.Location);
    out.I32(latitude).I32(longitude).U32(DateTimeToGarminTime(point.Time));
    const float altitude = point.Altitude > -1e6F ? point.Altitude : NoValue;
    const auto segment = static_cast<std::uint8_t>(point.StartsSegment() ? 1 : 0);
    switch (format) {
        case GF_D300: out.U8(segment); break;
        case GF_D301: out.F32(altitude).F32(NoValue).U8(segment); break;
        case GF_D302: out.F32(altitude).F32(NoValue).F32(NoValue).U8(segment); break;
        case GF_D303: out.F32(altitude).U32(d303Tail); break;
        // Reached by D304 alone, since GF_UNKNOWN has returned already. A format added to
        // TrackPointFormats needs its own case, or it would be written as D304.
        default: out.F32(altitude).F32(point.LegDistance >= 0 ? point.LegDistance : NoValue).U32(0); break;
    }
    return out.Data();
}

// Gives four zeros when the receiver does not have D1013, whatever the record holds.
std::array<std::uint32_t, 4> DecodeCourseLimits(const QByteArray& record, const TGarminFormatSet& formats) {
    if (!formats.Has(GF_D1013)) return {};
    if (record.size() < 16) ThrowShortPacket();
    ByteReader in(record);
    // A braced list is evaluated from left to right, so the four reads happen in the order of the
    // record.
    return {in.U32(), in.U32(), in.U32(), in.U32()};
}

TGarminFormatSet DataTypeToFormatSet(int number) {
    const auto found = std::ranges::find(DataTypes, number, &TNumbered::Number);
    if (found != std::end(DataTypes)) return {found->Format};
    // These types are computed and not listed, which requires GF_D1000 to GF_D1013 to be
    // consecutive enumerators. An unknown number gives an empty set.
    if (number >= 1000 && number <= 1013)
        return {static_cast<TGarminFormat>(static_cast<int>(GF_D1000) + number - 1000)};
    return {};
}

TGarminFormatSet ProtocolToFormatSet(int number) {
    const auto found = std::ranges::find(Protocols, number, &TNumbered::Number);
    return found == std::end(Protocols) ? TGarminFormatSet() : TGarminFormatSet{found->Format};
}

namespace {

// One line of known capabilities for products that share them. GF_UNKNOWN as Proximity means that
// the row says nothing about proximity waypoints.
struct TProductRow {
    std::vector<int> Ids;
    /// The versions that the row holds for, both ends included.
    int FromVersion = 0;
    int ToVersion = 0xFFFF;
    TGarminFormat Waypoint;
    TGarminFormat RouteHeader;
    bool HasTrack;
    TGarminFormat Proximity;
    TGarminFormat Almanac;
};

// A product whose formats changed with its version has several rows with adjoining ranges: 77 at
// version 350 falls into the row from 350 to 360. The search stops at the first match, so ranges
// of one id should not overlap.
const std::vector<TProductRow>& ProductTable() {
    constexpr TGarminFormat None = GF_UNKNOWN;
    static const std::vector<TProductRow> rows{
        {{7}, 0, 0xFFFF, GF_D100, GF_D200, false, None, GF_D500},
        {{13, 18, 23, 24, 25, 35, 42}, 0, 0xFFFF, GF_D100, GF_D200, true, GF_D400, GF_D500},
        {{14}, 0, 0xFFFF, GF_D100, GF_D200, false, GF_D400, GF_D500},
        {{15}, 0, 0xFFFF, GF_D151, GF_D200, false, GF_D151, GF_D500},
        {{20, 33, 34, 52}, 0, 0xFFFF, GF_D150, GF_D201, false, GF_D450, GF_D550},
        {{64, 98}, 0, 0xFFFF, GF_D150, GF_D201, false, GF_D450, GF_D551},
        {{22}, 0, 0xFFFF, GF_D152, GF_D200, true, GF_D152, GF_D500},
        {{29}, 0, 399, GF_D101, GF_D201, true, GF_D101, GF_D500},
        {{29}, 400, 0xFFFF, GF_D102, GF_D201, true, GF_D102, GF_D500},
        {{31, 41, 47, 55, 56, 59, 61, 62, 74}, 0, 0xFFFF, GF_D100, GF_D201, true, None, GF_D500},
        {{36}, 0, 299, GF_D152, GF_D200, true, GF_D152, GF_D500},
        {{36}, 300, 0xFFFF, GF_D152, GF_D200, true, None, GF_D500},
        {{39}, 0, 0xFFFF, GF_D151, GF_D201, true, None, GF_D500},
        {{44}, 0, 0xFFFF, GF_D101, GF_D201, true, GF_D101, GF_D500},
        {{45}, 0, 0xFFFF, GF_D152, GF_D201, true, None, GF_D500},
        {{48}, 0, 0xFFFF, GF_D154, GF_D201, true, None, GF_D501},
        {{49, 76, 88}, 0, 0xFFFF, GF_D102, GF_D201, true, GF_D102, GF_D501},
        {{50, 53, 112}, 0, 0xFFFF, GF_D152, GF_D201, true, None, GF_D501},
        {{71}, 0, 0xFFFF, GF_D155, GF_D201, true, None, GF_D501},
        {{72}, 0, 0xFFFF, GF_D104, GF_D201, true, None, GF_D501},
        {{73, 97}, 0, 0xFFFF, GF_D103, GF_D201, true, None, GF_D501},
        {{77}, 0, 300, GF_D100, GF_D201, true, GF_D400, GF_D501},
        {{77}, 301, 349, GF_D103, GF_D201, true, GF_D403, GF_D501},
        {{77}, 350, 360, GF_D103, GF_D201, true, None, GF_D501},
        {{77}, 361, 0xFFFF, GF_D103, GF_D201, true, GF_D403, GF_D501},
        {{87, 95, 96, 100, 105, 106}, 0, 0xFFFF, GF_D103, GF_D201, true, GF_D403, GF_D501},
    };
    return rows;
}

}  // namespace

// Assigns whole sets, so it has to run before AddProtocolArray, whose additions it would otherwise
// replace. Sets that the row does not cover, and all sets of an unlisted product, stay as they
// were.
void FillFromProductTable(int productId, int version, TGarminCapabilities& sets) {
    for (const TProductRow& row : ProductTable()) {
        if (!Contains(row.Ids, productId) || version < row.FromVersion || version > row.ToVersion) continue;
        sets.Waypoints = {GF_A100, row.Waypoint};
        sets.Routes = {GF_A200, row.RouteHeader, row.Waypoint};
        if (row.HasTrack) sets.Tracks = {GF_A300, GF_D300};
        if (row.Proximity != GF_UNKNOWN) sets.Proximity = {GF_A400, row.Proximity};
        sets.Almanac = {GF_A500, row.Almanac};
        return;
    }
}

// Reads entries of three bytes, a tag and a number with its low byte first. An 'A' entry selects a
// family, and the 'D' entries after it go into the set of that family, so the order of the entries
// carries meaning. Other tags and unlisted numbers add nothing.
void AddProtocolArray(const QByteArray& data, TGarminCapabilities& sets) {
    // The order matches the hundreds of the protocol numbers, from 100 for waypoints to 800 for
    // PVT.
    const std::array<TGarminFormatSet*, 8> families{&sets.Waypoints, &sets.Routes,   &sets.Tracks,   &sets.Proximity,
                                                    &sets.Almanac,   &sets.DateTime, &sets.Position, &sets.Pvt};
    static const std::array<int, 11> protocols{100, 200, 201, 300, 301, 302, 400, 500, 600, 700, 800};
    static const std::array<int, 30> types{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 150, 151, 152, 154,
                                           155, 200, 201, 202, 210, 300, 301, 302, 303, 304, 310, 311, 400, 403, 450};
    static const std::array<int, 7> moreTypes{500, 501, 550, 551, 600, 700, 800};
    int family = 0;
    // The condition requires a complete entry, so one or two bytes left over at the end are
    // ignored.
    for (qsizetype at = 0; at + 3 <= data.size(); at += 3) {
        const char tag = data[at];
        // Without the casts a char of 0x80 or more could be negative and spoil the number. The
        // bytes C9 00 give 201.
        const int number = static_cast<std::uint8_t>(data[at + 1]) | static_cast<std::uint8_t>(data[at + 2]) << 8;
        // Null before the first 'A' entry and for families outside 100 to 800, so data types found
        // there are dropped.
        TGarminFormatSet* set = family >= 100 && family <= 800 ? families[family / 100 - 1] : nullptr;
        if (tag == 'A') {
            // Rounds down to the hundred: 201 gives 200 and index 1, the routes. An unlisted
            // protocol still changes the family, so after A906 the following types are ignored and
            // do not land in the previous set.
            family = number / 100 * 100;
            set = family >= 100 && family <= 800 ? families[family / 100 - 1] : nullptr;
            if (set && Contains(protocols, number)) set->Add(ProtocolToFormatSet(number));
        } else if (tag == 'D' && set) {
            if (Contains(types, number) || Contains(moreTypes, number)) {
                set->Add(DataTypeToFormatSet(number));
            }
        }
    }
}
