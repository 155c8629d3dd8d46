#pragma once

#include <memory>

#include "gps/drivers/data_logger.h"
#include "gps/drivers/gps_driver.h"

/// One choice of the GPS window's model page.
struct TReceiverModel {
    /// Stored in the settings.
    int Number = 0;
    QString Name;
    /// A model has one of these two.
    std::function<std::unique_ptr<TCvnGPS>()> CreateDriver;
    std::function<std::unique_ptr<TCvnDataLogger>()> CreateLogger;
    bool UsesSerialPort = true;
    /// The rate that the port is set to when the user chooses the model; 0 keeps the port's.
    int BaudRate = 0;
    /// Below the icons folder, ending in a backslash.
    QString IconSubfolder;
    /// Maps can be uploaded over its link.
    bool TakesMaps = false;
    /// Rates that the port takes in turn while the receiver is silent, for one that may have been set to any of them.
    std::vector<int> SilentBaudRates = {};
};

inline constexpr int NmeaModel = 0;
/// "Garmin PVT": what the port scan chooses for a receiver that answers in the Garmin protocol.
inline constexpr int GarminPvtModel = 2;

/// The models that can be chosen, NMEA 0183 first. `app/` adds the makers' own.
class TReceiverModels {
public:
    TReceiverModels() {
        Add({NmeaModel, "NMEA 0183", [] { return std::make_unique<TCvnGPS>(); }});
    }

    void Add(TReceiverModel model) { models_.push_back(std::move(model)); }
    const std::vector<TReceiverModel>& All() const { return models_; }

    /// An unknown number gives NMEA 0183.
    const TReceiverModel& Find(int number) const {
        const auto found = std::ranges::find(models_, number, &TReceiverModel::Number);
        return found == models_.end() ? models_.front() : *found;
    }

private:
    std::vector<TReceiverModel> models_;
};
