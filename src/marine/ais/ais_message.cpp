/*
 * Turns VDM and VDO sentences into decoded AIS messages. TAisSentenceReader::Read checks a
 * sentence, hands a single-fragment payload straight to DecodePayload and holds the parts of
 * longer ones in pending_ until the last arrives. DecodePayload reads the common header, picks a
 * decoder by message type and refuses a payload that is too short for it. The decoders share one
 * TPayloadReader that moves forward with every read, so fields must be read in the order in which
 * they are sent.
 */
#include "marine/ais/ais_message.h"

#include <algorithm>
#include <cmath>

#include "core/units/units.h"
#include "gps/nmea/sentence.h"

namespace {

enum MessageType { Scheduled = 1, Assigned, Polled, BaseStation, StaticVoyage, ClassBPosition = 18, ClassBStatic = 24 };
// Positions in the comma-separated sentence, so the order counts. FieldsNeeded comes out as 6, one
// past Payload.
enum SentenceField { Address, FragmentCount, FragmentNumber, SequenceId, Channel, Payload, FieldsNeeded };

constexpr int MaxFragments = 9;
/// Two channels with ten sequence ids each.
constexpr int MaxPendingMessages = 20;
constexpr int BitsPerCharacter = 6;
constexpr double UnitsPerDegree = 600'000;
constexpr int SpeedNotAvailable = 1023;
constexpr double RateOfTurnFactor = 4.733;
constexpr double MaxRateOfTurn = 720;

// The bits that a message must have to be of use. Some transponders cut the last character of a destination.
constexpr int PositionReportBits = 143;
constexpr int BaseStationBits = 138;
// The fields read add up to 422 bits, but 420 admits a payload of 70 characters; the two missing
// bits of the last letter then read as 0.
constexpr int StaticVoyageBits = 420;
constexpr int ClassBPositionBits = 139;
constexpr int ClassBStaticBits = 160;

/// Reads the fields of an armoured payload one after the other. Bits beyond its end are 0.
class TPayloadReader {
public:
    explicit TPayloadReader(std::string_view payload) : rest_(payload) {}

    // Loads whole characters until `width` bits are held, then returns the oldest of them. Asking
    // for 4 bits with none held loads 6 and leaves 2 for the next call. Bits already returned
    // linger above held_, and the mask cuts them off.
    int Unsigned(int width) {
        for (; held_ < width; held_ += BitsPerCharacter) bits_ = bits_ << BitsPerCharacter | NextCharacter();
        held_ -= width;
        return static_cast<int>(bits_ >> held_ & ((std::uint64_t{1} << width) - 1));
    }
    // Two's complement: when the top bit is set, 2^width is taken off, so 8 bits holding 255 give
    // -1.
    int Signed(int width) {
        const int value = Unsigned(width);
        return value >> (width - 1) ? value - (1 << width) : value;
    }
    void Skip(int width) { Unsigned(width); }

    /// The fill character and the apostrophe read as blanks.
    QString Text(int length) {
        static constexpr char Characters[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%& ()*+,-./0123456789:;<=>?";
        QString text(length, Qt::Uninitialized);
        for (QChar& character : text) character = QLatin1Char(Characters[Unsigned(BitsPerCharacter)]);
        return std::move(text).trimmed();
    }

private:
    // The modulo keeps the result within 0 to 63 for any byte, so Text stays inside its table. 'W'
    // gives 39 and '`' gives 40: the extra 8 closes the gap between them.
    unsigned NextCharacter() {
        if (rest_.empty()) return 0;
        const unsigned code = static_cast<unsigned char>(rest_.front());
        rest_.remove_prefix(1);
        return (code - (code > 'X' ? '0' + 8 : '0')) % 64;
    }

    std::string_view rest_;
    std::uint64_t bits_ = 0;
    int held_ = 0;
};

TLatLong ReadPosition(TPayloadReader& in) {
    in.Skip(1);  // Accuracy.
    // Longitude is sent first while TLatLong takes latitude first, hence the local.
    const double longitude = in.Signed(28) / UnitsPerDegree;
    return {in.Signed(27) / UnitsPerDegree, longitude};
}

/// The run of fields that both classes have in common.
void ReadMotion(TPayloadReader& in, TAisNavPoint& point) {
    if (const int speed = in.Unsigned(10); speed != SpeedNotAvailable) point.Speed = speed * KmhPerKnot / 10;
    point.Position = ReadPosition(in);
    // Sent in tenths of a degree; 3600 or more leaves the course unset.
    if (const double course = in.Unsigned(12) / 10.0; course < 360) point.Course = course;
    if (const int heading = in.Unsigned(9); heading <= 360) point.Heading = heading;
}

TAisNavPoint DecodePositionReport(TPayloadReader& in) {
    TAisNavPoint point;
    point.Status = in.Unsigned(4);
    const double root = in.Signed(8) / RateOfTurnFactor;
    // The square is taken with the sign kept: 47 gives about 98.6 and -47 about -98.6. The limit
    // admits up to 126 either way, as 127 squares to just over 720.
    if (root * root <= MaxRateOfTurn) point.RateOfTurn = root * std::abs(root);
    ReadMotion(in, point);
    return point;
}

TAisNavPoint DecodeClassBPosition(TPayloadReader& in) {
    TAisNavPoint point;
    in.Skip(8);
    ReadMotion(in, point);
    return point;
}

TBaseStationReport DecodeBaseStationReport(TPayloadReader& in) {
    // Braces make the arguments evaluate from left to right. Parentheses would leave the order
    // open and could mix up the fields, here and in the other decoders.
    const QDate date{in.Unsigned(14), in.Unsigned(4), in.Unsigned(5)};
    const QTime time{in.Unsigned(5), in.Unsigned(6), in.Unsigned(6)};
    // An hour of 24 or a minute or second of 60 makes the time invalid, and the report then
    // carries 0.
    return {ReadPosition(in), time.isValid() ? ToDateTime(date, time) : 0};
}

TShipDimensions ReadDimensions(TPayloadReader& in) {
    return {in.Unsigned(9), in.Unsigned(9), in.Unsigned(6), in.Unsigned(6)};
}

TStaticReport DecodeStaticVoyageData(TPayloadReader& in) {
    in.Skip(2);  // Version.
    const int imoNumber = in.Unsigned(30);
    const QString callSign = in.Text(7);
    const QString name = in.Text(20);
    const TShipParticulars particulars{callSign, in.Unsigned(8), ReadDimensions(in)};
    in.Skip(4);  // Kind of position fixing device.
    const TEta eta{in.Unsigned(4), in.Unsigned(5), in.Unsigned(5), in.Unsigned(6)};
    return {name, particulars, TVoyage{imoNumber, eta, in.Unsigned(8) / 10.0, in.Text(20)}};
}

TStaticReport DecodeClassBStatic(TPayloadReader& in) {
    TStaticReport report;
    // One message brings either the name or the particulars; any other part number gives a report
    // with neither.
    const int part = in.Unsigned(2);
    if (part == 0) report.Name = in.Text(20);
    if (part == 1) {
        const int shipType = in.Unsigned(8);
        in.Skip(18);  // The unit's maker,
        in.Skip(24);  // its model and serial number.
        report.Particulars = TShipParticulars{in.Text(7), shipType, ReadDimensions(in)};
    }
    return report;
}

std::optional<TAisMessage> DecodePayload(std::string_view payload, bool ownShip) {
    TPayloadReader in(payload);
    const int type = in.Unsigned(6);
    in.Skip(2);  // Repeat indicator.
    const int mmsi = in.Unsigned(30);
    // Checks the length before the decoder runs, since missing bits would pass for real zeros.
    const auto decode = [&](int bitsNeeded, auto decoder) -> std::optional<TAisMessage> {
        if (std::ssize(payload) * BitsPerCharacter < bitsNeeded) return std::nullopt;
        return TAisMessage{type, mmsi, ownShip, decoder(in)};
    };
    switch (type) {
        case Scheduled:
        case Assigned:
        case Polled: return decode(PositionReportBits, DecodePositionReport);
        case BaseStation: return decode(BaseStationBits, DecodeBaseStationReport);
        case StaticVoyage: return decode(StaticVoyageBits, DecodeStaticVoyageData);
        case ClassBPosition: return decode(ClassBPositionBits, DecodeClassBPosition);
        case ClassBStatic: return decode(ClassBStaticBits, DecodeClassBStatic);
        default: return std::nullopt;
    }
}

}  // namespace

bool TAisMessage::IsClassB() const {
    return Type == ClassBPosition || Type == ClassBStatic;
}

std::optional<TAisMessage> TAisSentenceReader::Read(std::string_view sentence) {
    if (!sentence.starts_with('!') || !IsNmeaChecksumValid(sentence)) return std::nullopt;
    const TNmeaFields fields(sentence);
    // "!AIVDM" leaves "VDM". The minimum keeps substr from throwing on an address shorter than
    // three characters.
    const std::string_view kind = fields[Address].substr(std::min<std::size_t>(3, fields[Address].size()));
    const bool ownShip = kind == "VDO";
    const int count = fields.Whole(FragmentCount, MaxFragments);
    const int number = fields.Whole(FragmentNumber, count);
    if ((kind != "VDM" && !ownShip) || fields.Count() < FieldsNeeded || number == 0) return std::nullopt;
    if (count == 1) return DecodePayload(fields[Payload], ownShip);

    const char channel = fields.Letter(Channel);
    const auto held = std::ranges::find_if(pending_, [&](const TPending& message) {
        return message.Channel == channel && message.OwnShip == ownShip && message.SequenceId == fields[SequenceId];
    });
    if (number == 1) {
        // Erasing comes before the check for room, so a restarted message takes its own place and
        // does not push out the oldest.
        if (held != pending_.end()) pending_.erase(held);
        if (std::ssize(pending_) == MaxPendingMessages) pending_.pop_front();
        pending_.push_back({channel, ownShip, std::string(fields[SequenceId]), count, {std::string(fields[Payload])}});
        return std::nullopt;
    }
    if (held == pending_.end()) return std::nullopt;
    const int have = static_cast<int>(held->Parts.size());
    // Parts must come in order: with one part held, number 3 exceeds 2 and the whole message is
    // dropped.
    if (held->Count != count || number > have + 1) {
        pending_.erase(held);
        return std::nullopt;
    }
    if (number == have) {
        // A repeat of the latest part replaces it; repeats of earlier parts are ignored below.
        held->Parts.back() = fields[Payload];
        return std::nullopt;
    }
    if (number < have) return std::nullopt;
    held->Parts.emplace_back(fields[Payload]);
    if (number < count) return std::nullopt;
    std::string payload;
    for (const std::string& part : held->Parts) payload += part;
    pending_.erase(held);
    return DecodePayload(payload, ownShip);
}
