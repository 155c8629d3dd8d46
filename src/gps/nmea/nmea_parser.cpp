/*
 * Keeps the state of a receiver up to date from its sentences. Bytes pass through the splitter to
 * `ProcessSentence`, which checks the checksum and picks a reader by name; the reader writes to
 * `fix_` and its neighbours and gathers flags in `changes_`, which go to `OnChange` once per
 * sentence. Readers of a timed position call `TakeTime` before `TakePosition`, which compares
 * times to spot a repeat. `ReadNmeaFixes` uses `OnChange` to join the sentences of one moment into
 * one fix.
 */
#include "gps/nmea/nmea_parser.h"

#include <cstring>

#include "core/units/units.h"
#include "platform/clock.h"

namespace {

constexpr int MillisecondsPerDay = 86'400'000;
// Applied to the field as sent, whether it is in knots or in km/h.
constexpr double MaxSpeed = 20'000;
constexpr double MaxHeight = 100'000;
constexpr double MaxDepth = 12'000;
constexpr double MetresPerFathom = 6 * MetresPerFoot;
constexpr char NoFixMode = 'N';

// Passes an empty value on, so readers can convert a field before knowing whether it was readable.
std::optional<double> Times(std::optional<double> value, double factor) {
    return value ? std::optional(*value * factor) : std::nullopt;
}

}  // namespace

void TCvnNMEA::ProcessText(std::string_view bytes) {
    splitter_.Feed(bytes, [this](std::string_view sentence) { ProcessSentence(sentence); });
}

void TCvnNMEA::ProcessSentence(std::string_view sentence) {
    static constexpr struct {
        const char* Name;
        NmeaSentence Kind;
        void (TCvnNMEA::*Read)(const TNmeaFields&);
    } Readers[] = {
        {"RMC,", NmeaSentence::Rmc, &TCvnNMEA::ReadRmc}, {"GGA,", NmeaSentence::Gga, &TCvnNMEA::ReadGga},
        {"GSV,", NmeaSentence::Gsv, &TCvnNMEA::ReadGsv}, {"GSA,", NmeaSentence::Gsa, &TCvnNMEA::ReadGsa},
        {"RMB,", NmeaSentence::Rmb, &TCvnNMEA::ReadRmb}, {"VTG,", NmeaSentence::Vtg, &TCvnNMEA::ReadVtg},
        {"GLL,", NmeaSentence::Gll, &TCvnNMEA::ReadGll}, {"DBT,", NmeaSentence::Dbt, &TCvnNMEA::ReadDbt},
        {"DPT,", NmeaSentence::Dpt, &TCvnNMEA::ReadDpt},
    };

    // Seven is the '$', two talker letters and a name of three with its comma, so the comparison
    // of four characters from index 3 stays inside the text. Sentences that begin with '!' end
    // here.
    if (sentence.size() < 7 || sentence[0] != '$') return;
    const std::size_t star = sentence.find('*');
    // A star calls for a right checksum; without one the setting decides.
    if (star == sentence.npos ? checksumRequired_ : !IsNmeaChecksumValid(sentence)) return;
    // Whatever follows the two checksum digits is cut off.
    if (OnSentence) OnSentence(star == sentence.npos ? sentence : sentence.substr(0, star + 3));

    // P starts a maker's own sentence, such as $PGRMC, whose fields are others.
    if (sentence[1] == 'P') return;
    for (const auto& reader : Readers) {
        if (std::memcmp(&sentence[3], reader.Name, 4) != 0 || !Sentences.testFlag(reader.Kind)) continue;
        // Depth sentences pass whatever their talker.
        if (!AnyTalker && !sentence.starts_with("$GP") && !DepthSentences.testFlag(reader.Kind)) return;
        (this->*reader.Read)(TNmeaFields(sentence));
        // Emptied before the call, so that a handler which feeds in more text starts with a clean
        // set.
        const FixChanges changes = std::exchange(changes_, {});
        if (changes && OnChange) OnChange(changes);
        return;
    }
}

void TCvnNMEA::ReadRmc(const TNmeaFields& fields) {
    const auto time = fields.TimeOfDay(1);
    TakeTime(time, fields.Day(9));
    // A mode of N makes the fix invalid even where the status letter is A.
    const bool isValid = fields.Letter(2) == 'A' && fields.Letter(12) != NoFixMode;
    if (!TakePosition(isValid ? fields.Position(3) : std::nullopt, time.has_value(),
                      IsDifferentialMode(fields.Letter(12)))) {
        // Speed, course and variation keep their last good values while the fix is invalid.
        return;
    }
    // 10 knots become 18.52 km/h. West variation is stored as negative, so 3.1 W gives -3.1.
    TakeVector(Times(fields.Number(7, 0, MaxSpeed), KmhPerKnot), fields.Number(8, 0, 360));
    TakeValue(fix_.MagneticVariation, Times(fields.Number(10, 0, 180), fields.Letter(11) == 'W' ? -1 : 1),
              FixChange::MagneticVariation);
}

void TCvnNMEA::ReadGga(const TNmeaFields& fields) {
    const auto time = fields.TimeOfDay(1);
    TakeTime(time);
    const int used = fields.Whole(7, 999);
    // Set even without a fix. From the first GGA on, this count goes before that of the GSA list,
    // and `IsDifferentialMode` leaves the matter to GGA. The first count is a change even when it
    // is 0, since the old value was empty.
    if (std::exchange(usedByGga_, used) != used) changes_ |= FixChange::Satellites;
    Hear(FixChange::Satellites);

    const int quality = fields.Whole(6, 9);
    const bool differential = quality == 2 || quality == 4 || quality == 5;  // DGPS, and fixed and float RTK.
    if (!TakePosition(quality > 0 ? fields.Position(2) : std::nullopt, time.has_value(), differential)) return;
    // On a valid fix, an empty field clears the dilution or the age. Altitude and geoid separation
    // instead keep their old values.
    dilution_ = fields.Number(8, 0, 999);
    differentialAge_ = fields.Number(13, 0, 9999);
    const auto altitude = fields.Number(9, -MaxHeight, MaxHeight);
    if (altitude) Hear(FixChange::Altitude);
    TakeValue(fix_.Altitude, altitude, FixChange::Altitude);
    TakeValue(fix_.GeoidSeparation, fields.Number(11, -MaxHeight, MaxHeight), FixChange::Geoid);
}

void TCvnNMEA::ReadGsv(const TNmeaFields& fields) {
    // Each part counts as heard, but only the last one of a group changes the list.
    if (satellites_.ReadGsv(fields)) changes_ |= FixChange::Satellites;
    Hear(FixChange::Satellites);
}

void TCvnNMEA::ReadGsa(const TNmeaFields& fields) {
    satellites_.ReadGsa(fields);
    // The lower limit keeps a 0 from replacing a dilution that is known.
    if (const auto dilution = fields.Number(16, 0.01, 999)) dilution_ = dilution;
    changes_ |= FixChange::Satellites;
    Hear(FixChange::Satellites);
}

// Steering is all or nothing: one unreadable field or a status other than A leaves none. The sign
// of the cross track comes from the letter alone, so 0.5 nautical miles with L gives +926 m and
// with R -926 m.
void TCvnNMEA::ReadRmb(const TNmeaFields& fields) {
    const auto crossTrack = Times(fields.Number(2, -99999, 99999), MetresPerNauticalMile);
    const auto distance = Times(fields.Number(10, 0, 99999), MetresPerNauticalMile);
    const auto bearing = fields.Number(11, 0, 360);
    // Flagged before the reset, so that the end of steering is told as well.
    if (steering_) changes_ |= FixChange::Steering;
    steering_.reset();
    if (fields.Letter(1) != 'A' || !crossTrack || !distance || !bearing) return;
    // The letter says which way to steer, so L means that the vessel is to the right.
    steering_ = {QString::fromLatin1(fields[5].data(), fields[5].size()).trimmed(),
                 std::abs(*crossTrack) * (fields.Letter(3) == 'L' ? 1 : -1), *distance, *bearing};
    changes_ |= FixChange::Steering;
}

void TCvnNMEA::ReadVtg(const TNmeaFields& fields) {
    // The sentence has no time or position of its own and only adds to a valid fix.
    if (!fix_.Valid || fields.Letter(9) == NoFixMode) return;
    const bool hasUnitFields = fields.Count() > 5;  // Before version 2.0 there were only the four numbers.
    // Knots come first, and km/h serve when they are unreadable. With units the speeds are fields
    // 5 and 7, without them 3 and 4.
    const auto fromKnots = Times(fields.Number(hasUnitFields ? 5 : 3, 0, MaxSpeed), KmhPerKnot);
    TakeVector(fromKnots ? fromKnots : fields.Number(hasUnitFields ? 7 : 4, 0, MaxSpeed), fields.Number(1, 0, 360));
}

void TCvnNMEA::ReadGll(const TNmeaFields& fields) {
    const auto time = fields.TimeOfDay(5);
    TakeTime(time);
    // Before version 2.0 the sentence ended with the position.
    const bool isValid = (fields.Count() <= 6 || fields.Letter(6) == 'A') && fields.Letter(7) != NoFixMode;
    TakePosition(isValid ? fields.Position(1) : std::nullopt, time.has_value(), IsDifferentialMode(fields.Letter(7)));
}

void TCvnNMEA::ReadDbt(const TNmeaFields& fields) {
    // Metres, then feet, then fathoms; the limits are scaled to the same greatest depth. If none
    // can be read the old depth is cleared, which is still flagged as a change but not as heard.
    depth_ = fields.Number(3, 0, MaxDepth);
    if (!depth_) depth_ = Times(fields.Number(1, 0, MaxDepth / MetresPerFoot), MetresPerFoot);
    if (!depth_) depth_ = Times(fields.Number(5, 0, MaxDepth / MetresPerFathom), MetresPerFathom);
    if (depth_) Hear(FixChange::Depth);
    changes_ |= FixChange::Depth;
}

void TCvnNMEA::ReadDpt(const TNmeaFields& fields) {
    depth_ = fields.Number(1, 0, MaxDepth);
    // A depth of 5.0 with an offset of -1.2 gives 3.8, and a missing offset counts as 0.
    if (depth_) *depth_ += fields.Number(2, -100, 100).value_or(0);
    if (depth_) Hear(FixChange::Depth);
    changes_ |= FixChange::Depth;
}

void TCvnNMEA::TakeTime(std::optional<int> timeOfDay, std::optional<int> day) {
    if (!timeOfDay) return;
    const int step = *timeOfDay - std::exchange(timeOfDay_, *timeOfDay);
    // A new time of day marks a new fix, so the next GSA starts a fresh list. Sentences with the
    // same time add to it.
    if (step != 0) satellites_.BeginFix();
    if (day) {
        // A stated date always wins over the count below, which needs a date to start from.
        day_ = *day;
    } else if (day_ > 0 && step < (LogFileMode ? 0 : -MillisecondsPerDay / 2)) {
        // From 23:59:59 to 00:00:01 the step is -86,398,000 ms, past minus half a day, so the day
        // goes up. In a log any step back does this.
        ++day_;
    } else if (day_ > 0 && !LogFileMode && step > MillisecondsPerDay / 2) {
        // The reverse: a late sentence from before midnight arrives after one from behind it.
        --day_;
    }
    TakeValue(fix_.Time, day_ + static_cast<double>(timeOfDay_) / MillisecondsPerDay, FixChange::Time);
}

bool TCvnNMEA::TakePosition(const std::optional<TLatLong>& position, bool isTimed, std::optional<bool> differential) {
    fix_.Valid = position.has_value();
    // Without word on the matter the former state holds, but an invalid fix always clears it.
    fix_.Differential = fix_.Valid && differential.value_or(fix_.Differential);
    const GpsFixStatus status = !fix_.Valid         ? GpsFixStatus::NoFix
                                : fix_.Differential ? GpsFixStatus::Differential
                                                    : GpsFixStatus::Fix;
    const GpsFixStatus before = std::exchange(fix_.Status, status);
    if (before != status) changes_ |= FixChange::Status;
    if (!position) return false;

    // The second sentence of one moment with the same position is no new position. A position
    // without a time, or the first after a lost fix, always counts as new.
    const bool isRepeat =
        isTimed && before != GpsFixStatus::NoFix && positionTimeOfDay_ == timeOfDay_ && *position == fix_.Location;
    if (!isRepeat) changes_ |= FixChange::Position;
    fix_.Location = *position;
    positionTimeOfDay_ = timeOfDay_;
    return true;
}

void TCvnNMEA::TakeVector(std::optional<double> kmPerHour, std::optional<double> course) {
    if (kmPerHour) fix_.Speed = *kmPerHour;
    // A course of 360 is stored as 0. The flag is set even when both values are as before.
    if (course) fix_.Course = *course < 360 ? *course : 0;
    if (kmPerHour || course) changes_ |= FixChange::Vector;
}

void TCvnNMEA::Hear(FixChange value) {
    heard_[value] = Ticks();
}

std::optional<std::chrono::milliseconds> TCvnNMEA::LastHeard(FixChange value) const {
    const auto heard = heard_.find(value);
    return heard == heard_.end() ? std::nullopt : std::optional(heard->second);
}

void TCvnNMEA::TakeValue(double& field, std::optional<double> value, FixChange change) {
    // A missing value leaves the field alone.
    if (value && std::exchange(field, *value) != *value) changes_ |= change;
}

std::optional<bool> TCvnNMEA::IsDifferentialMode(char mode) const {
    // Receivers disagree with themselves on this, so GGA has the say once it was heard.
    if (usedByGga_ || mode == 0) return std::nullopt;
    return mode == 'D' || mode == 'R' || mode == 'F';
}

bool IsSameFixTime(TDateTime earlier, TDateTime later) {
    // Only the distance to the nearest whole day counts, so 0.25 without a date matches 45000.25
    // with one. Half a millisecond allows for rounding, and a later time of 0 matches nothing.
    return later > 0 && std::abs(std::remainder(earlier - later, 1.0)) * MillisecondsPerDay < 0.5;
}

void ReadNmeaFixes(TCvnNMEA& parser, const QByteArray& log,
                   const std::function<void(LoggedFix kind, FixChanges changes)>& take) {
    std::optional<TDateTime> last;
    FixChanges since;
    parser.OnChange = [&](FixChanges changes) {
        // Gathered before the test for validity, so a lost fix reaches `take` with the next valid
        // one.
        since |= changes;
        const TGpsFix& fix = parser.Fix();
        if (!fix.Valid) return;
        // The sentences of one fix each tell a part of it.
        const bool sameTime = last && IsSameFixTime(*last, fix.Time);
        // Where the log tells no time, `sameTime` stays false and only a new position makes a fix;
        // other changes wait in `since`.
        if (!sameTime && !changes.testFlag(FixChange::Position)) return;
        last = fix.Time;
        take(sameTime ? LoggedFix::SameTime : LoggedFix::New, std::exchange(since, {}));
    };
    parser.ProcessText({log.constData(), static_cast<std::size_t>(log.size())});
    // The splitter holds back a sentence until something follows it, so a log without a final line
    // end would lose its last one.
    parser.ProcessText("\n");
    // The handler refers to locals of this call and must not outlive it. Any handler the caller
    // had set is gone too.
    parser.OnChange = nullptr;
}

std::vector<TGpsFix> ReadNmeaFixes(const QByteArray& log) {
    std::vector<TGpsFix> fixes;
    // Uses the parser's defaults, not the stored settings: a checksum is required and depths are
    // left out.
    TCvnNMEA parser;
    ReadNmeaFixes(parser, log, [&](LoggedFix kind, FixChanges) {
        if (kind == LoggedFix::SameTime) {
            fixes.back() = parser.Fix();
        } else {
            fixes.push_back(parser.Fix());
        }
    });
    return fixes;
}
