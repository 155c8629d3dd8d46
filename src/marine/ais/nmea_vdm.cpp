/*
 * Turns receiver text into a set of vessels and rates each against the own ship. Text passes
 * through a line splitter to `ProcessSentence`, which sends '$' sentences on as a signal and gives
 * the others to the reader; a completed message then updates its vessel. Fixes of the own ship
 * come in separately through `UpdateOwnShip`, which recomputes ranges and dangers. `vessels_` owns
 * the vessels and `byMmsi_` points into it, so the two must change together.
 */
#include "marine/ais/nmea_vdm.h"

#include <limits>

#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/ui/sound.h"

namespace {

constexpr std::chrono::seconds AgeingInterval{10};
// While a danger lasts, each fix asks for the alarm again; this is the least time between two
// soundings.
constexpr std::chrono::seconds AlarmInterval{2};

}  // namespace

TCvnNmeaVdm::TCvnNmeaVdm() {
    ageTimer_.Start(AgeingInterval);
}

void TCvnNmeaVdm::ProcessText(std::string_view text, TNmeaLineSplitter& splitter) {
    splitter.Feed(text, [this](std::string_view sentence) { ProcessSentence(sentence); });
}

void TCvnNmeaVdm::ProcessSentence(std::string_view sentence) {
    // Stored before the signal, because its receivers read the sentence through `LastSentence`.
    lastSentence_ = sentence;
    emit OnSentence();
    if (sentence.starts_with('$')) {
        emit OnGpsSentence(QByteArray::fromStdString(lastSentence_) + "\r\n");
    } else if (auto message = reader_.Read(sentence)) {
        DispatchMessage(*message);
    }
}

void TCvnNmeaVdm::DispatchMessage(TAisMessage& message) {
    auto* point = std::get_if<TAisNavPoint>(&message.Report);
    const auto* report = std::get_if<TStaticReport>(&message.Report);
    // Stamped with the time of arrival. A replayed log therefore counts as present traffic,
    // whatever times it was recorded at.
    if (point) point->Time = NowUtc();
    if (message.OwnShip && point) emit OnOwnShipReport(*point);
    // The own ship must not enter the list, where it would be assessed as a threat to itself. Base
    // station reports end here too.
    if (message.OwnShip || (!point && !report)) return;

    TNmeaVdmVessel& vessel = VesselOf(message.Mmsi);
    // A class A station may send message 24 too, so a position report has the last word.
    if (point || vessel.History().empty()) vessel.ClassB = message.IsClassB();
    if (point) vessel.AddNavPoint(*point, settings_.MaxHistoryPointCount);
    if (report) vessel.TakeStaticReport(*report);
    emit OnVesselsUpdated();
}

TNmeaVdmVessel& TCvnNmeaVdm::VesselOf(int mmsi) {
    // A reference into the map: for a new MMSI `operator[]` adds a null pointer, which the next
    // line fills in. The vessels lie behind unique_ptr, so the pointers stay good when the vector
    // grows.
    TNmeaVdmVessel*& vessel = byMmsi_[mmsi];
    if (!vessel) vessel = vessels_.emplace_back(std::make_unique<TNmeaVdmVessel>(mmsi)).get();
    return *vessel;
}

void TCvnNmeaVdm::SetSettings(const TAisSettings& settings) {
    // Hiding the class B vessels that pose no threat is a filter (`IsShown`), and switching it removes no vessel: a
    // dangerous one stays drawn, listed and assessed, and class B reports may be minutes apart, so a vessel removed
    // here would lose its collision warning until it next reports.
    settings_ = settings;
    settings_.Save();
    for (const auto& vessel : vessels_) vessel->SetMaxNavPoints(settings_.MaxHistoryPointCount);
    emit OnChange();
}

const TNmeaVdmVessel* TCvnNmeaVdm::FindVessel(int mmsi) const {
    const auto found = byMmsi_.find(mmsi);
    return found == byMmsi_.end() ? nullptr : found->second;
}

const TNmeaVdmVessel* TCvnNmeaVdm::FindVesselAt(const TLatLong& position, double degreesPerPixel) const {
    if (!IsValidLatLong(position)) return nullptr;
    // In degrees: 1000 pixels of 0.0001 degrees reach 0.1 degrees to each side. This box sorts out
    // the far vessels before the costlier geodesic is solved.
    const double window = settings_.SearchPixels * degreesPerPixel;
    const TNmeaVdmVessel* nearest = nullptr;
    double least = std::numeric_limits<double>::infinity();
    for (const auto& vessel : vessels_) {
        const TLatLong& there = vessel->GetLastNavPoint().Position;
        if (!IsShown(*vessel) || !IsValidLatLong(there) || std::abs(there.Latitude - position.Latitude) > window ||
            AngleBetween(there.Longitude, position.Longitude) > window) {
            continue;
        }
        // Strictly less, so of two vessels at the same distance the one that reported first wins.
        if (const double distance = SolveGeodesic(position, there).Distance; distance < least) {
            least = distance;
            nearest = vessel.get();
        }
    }
    return nearest;
}

bool TCvnNmeaVdm::IsShown(const TNmeaVdmVessel& vessel) const {
    // A vessel known by static reports alone has no history, and so nothing to place on the map.
    return !vessel.History().empty() && !(settings_.ExcludeVesselClassB && vessel.ClassB && !vessel.Danger);
}

TLatLong TCvnNmeaVdm::PositionOf(const TNmeaVdmVessel& vessel, TDateTime now) const {
    return settings_.DeadReckoning ? vessel.GetDeadReckonedPosition(now, settings_.MinsForNotUpdating)
                                   : vessel.GetLastNavPoint().Position;
}

void TCvnNmeaVdm::SelectVessel(int mmsi) {
    selected_.reset();
    if (!FindVessel(mmsi)) return;
    selected_ = mmsi;
    emit OnVesselSelected();
}

void TCvnNmeaVdm::UpdateOwnShip(const std::optional<TOwnShipFix>& fix) {
    const TDateTime now = NowUtc();
    const bool hasFix = fix && IsValidLatLong(fix->Position);
    if (hasFix) ownShip_ = fix->Position;
    bool anyDanger = false;
    bool dangerChanged = false;
    for (const auto& vessel : vessels_) {
        // Cleared even without a fix, so that no range or bearing from an earlier place of the own
        // ship lingers.
        vessel->Encounter.reset();
        if (!hasFix) continue;
        // `Assess` sets the mark but does not take it away, so it is emptied first; otherwise a
        // danger would not end. The old state is kept to tell whether it changed.
        const bool wasDangerous = std::exchange(vessel->Danger, {}).has_value();
        if (vessel->HasValidPosition()) Assess(*vessel, *fix, now);
        anyDanger |= vessel->Danger.has_value();
        dangerChanged |= vessel->Danger.has_value() != wasDangerous;
    }
    if (anyDanger) SoundAlarm();
    if (dangerChanged) emit OnChange();
    if (!vessels_.empty()) emit OnVesselsUpdated();
}

void TCvnNmeaVdm::Assess(TNmeaVdmVessel& vessel, const TOwnShipFix& own, TDateTime now) const {
    // The CPA always goes by the dead-reckoned position, also once the signal counts as lost: a silent vessel
    // sails on, and putting it back where it last spoke would tell the skipper it is farther off than it is. The
    // range goes by the position that is drawn.
    const TLatLong reckoned = vessel.GetDeadReckonedPosition(now, std::numeric_limits<int>::max());
    TGcResult line = SolveGeodesic(own.Position, reckoned);
    const auto cpa = vessel.ComputeCpa(own, line.Distance, line.ForwardAzimuth, now);
    if (const TLatLong drawn = PositionOf(vessel, now); drawn != reckoned) line = SolveGeodesic(own.Position, drawn);
    vessel.Encounter = TEncounter{line.Distance, line.ForwardAzimuth, cpa};
    // Both limits must be undercut. With the defaults, 500 m in 20 minutes is a danger; 500 m in
    // 30 minutes is not, nor is 900 m in 20.
    if (cpa && cpa->Minutes < settings_.MinsForTCPA && cpa->Distance < settings_.MetersForCPA) vessel.Danger = cpa;
}

void TCvnNmeaVdm::SoundAlarm() {
    if (!settings_.AudibleAlertCPA || (lastAlarm_ && Ticks() - *lastAlarm_ < AlarmInterval)) return;
    lastAlarm_ = Ticks();
    PlaySoundFile(settings_.AudibleAlertFileCPA, AlertTone::Alarm);
}

bool TCvnNmeaVdm::RemoveStaleVessels() {
    // Taken once, since `RemoveVessels` asks about each vessel twice and must get the same answer
    // both times.
    const TDateTime now = NowUtc();
    const auto isStale = [&](const TNmeaVdmVessel& one) { return one.MessageAge(now) > settings_.MinsForNotDisplay; };
    return RemoveVessels(isStale);
}

void TCvnNmeaVdm::ClearVessels() {
    byMmsi_.clear();
    vessels_.clear();
    selected_.reset();
    emit OnChange();
}

bool TCvnNmeaVdm::RemoveVessels(const std::function<bool(const TNmeaVdmVessel&)>& unwanted) {
    // The map goes first: its test follows pointers to vessels that the last line destroys. The
    // selection is checked in between against the shortened map. No signal is raised, so the
    // caller has to refresh what it shows.
    std::erase_if(byMmsi_, [&](const auto& entry) { return unwanted(*entry.second); });
    if (selected_ && !FindVessel(*selected_)) selected_.reset();
    return std::erase_if(vessels_, [&](const auto& vessel) { return unwanted(*vessel); }) > 0;
}
