#pragma once

#include <QObject>

#include <chrono>
#include <memory>
#include <unordered_map>

#include "gps/nmea/line_splitter.h"
#include "marine/ais/ais_settings.h"
#include "marine/ais/vessel.h"
#include "platform/clock.h"

/// The traffic around the own ship: takes the text of an AIS receiver, keeps the vessels, and warns of collisions.
/// Vessels come and go, so remember their MMSI and not their address.
class TCvnNmeaVdm : public QObject {
    Q_OBJECT
public:
    TCvnNmeaVdm();

    /// In pieces of any size.
    void ProcessText(std::string_view text) { ProcessText(text, splitter_); }
    /// For one of several inputs, each with a splitter of its own.
    void ProcessText(std::string_view text, TNmeaLineSplitter& splitter);
    void ProcessSentence(std::string_view sentence);
    const std::string& LastSentence() const { return lastSentence_; }

    const TAisSettings& GetSettings() const { return settings_; }
    /// Stores them too. Switching `ExcludeVesselClassB` only hides or shows vessels; it keeps each with its history.
    void SetSettings(const TAisSettings& settings);

    /// In the order of their first reports.
    const std::vector<std::unique_ptr<TNmeaVdmVessel>>& Vessels() const { return vessels_; }
    int GetVesselCount() const { return static_cast<int>(vessels_.size()); }
    const TNmeaVdmVessel* FindVessel(int mmsi) const;
    /// The nearest by its reported position, within `SearchPixels`.
    const TNmeaVdmVessel* FindVesselAt(const TLatLong& position, double degreesPerPixel) const;
    /// Whether it belongs in the list and on the map.
    bool IsShown(const TNmeaVdmVessel& vessel) const;
    /// Dead-reckoned when the user wants that.
    TLatLong PositionOf(const TNmeaVdmVessel& vessel, TDateTime now) const;

    std::optional<int> SelectedMmsi() const { return selected_; }
    /// Raises `OnVesselSelected` each time a listed vessel is chosen; an MMSI that is not listed leaves none selected.
    void SelectVessel(int mmsi);

    /// Works out each vessel's range, bearing, CPA and danger, and sounds the alarm. Without a fix, the marks of danger
    /// stay as they were.
    void UpdateOwnShip(const std::optional<TOwnShipFix>& fix);
    /// Of the last fix that the vessels were assessed against.
    std::optional<TLatLong> OwnShipPosition() const { return ownShip_; }
    /// Those silent for longer than `MinsForNotDisplay`; true when one went. Left to the list's refreshes, so that a
    /// row never goes while nothing refreshes the list; the map no longer draws them meanwhile.
    bool RemoveStaleVessels();
    void ClearVessels();

signals:
    /// A vessel reported, grew older or lies otherwise to the own ship. This may come very often.
    void OnVesselsUpdated();
    /// What must show at once: vessels were removed or became dangerous, or the settings changed.
    void OnChange();
    void OnVesselSelected();
    /// An ordinary NMEA sentence, with its line end.
    void OnGpsSentence(const QByteArray& sentence);
    /// Any sentence, AIS or not, as it came; `LastSentence` holds it.
    void OnSentence();
    void OnOwnShipReport(const TAisNavPoint& point);

private:
    void DispatchMessage(TAisMessage& message);
    TNmeaVdmVessel& VesselOf(int mmsi);
    void Assess(TNmeaVdmVessel& vessel, const TOwnShipFix& own, TDateTime now) const;
    bool RemoveVessels(const std::function<bool(const TNmeaVdmVessel&)>& unwanted);
    void SoundAlarm();

    TAisSettings settings_ = TAisSettings::Load();
    TNmeaLineSplitter splitter_;
    TAisSentenceReader reader_;
    std::string lastSentence_;
    std::vector<std::unique_ptr<TNmeaVdmVessel>> vessels_;
    std::unordered_map<int, TNmeaVdmVessel*> byMmsi_;
    std::optional<int> selected_;
    std::optional<TLatLong> ownShip_;
    std::optional<std::chrono::milliseconds> lastAlarm_;
    /// Ages, lost signals and reckoned positions change with time alone.
    TClockTimer ageTimer_{[this] {
        if (!vessels_.empty()) emit OnVesselsUpdated();
    }};
};
