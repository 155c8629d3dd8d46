#include "app/features/features.h"
#include "core/translate.h"
#include "gps/gps_receiver.h"
#include "receivers/garmin/garmin_serial.h"
#include "receivers/garmin/garmin_usb.h"

/// The Garmin receivers: on a serial port with NMEA positions or with PVT records, and on USB.
void AddGarminReceivers(AppContext& app) {
    auto& receiver = app.Get<TGpsReceiver>();
    const TLibraries& libraries = app.Get<TLibraries>();
    receiver.Models.Add({.Number = 1,
                         .Name = "Garmin",
                         .CreateDriver = [&libraries] { return std::make_unique<TGarmin>(libraries); },
                         .BaudRate = 9600,
                         .IconSubfolder = "Garmin\\Garmin\\"});
    receiver.Models.Add({.Number = 2,
                         .Name = Translate("G03800", "Garmin PVT"),
                         .CreateDriver = [&libraries] { return std::make_unique<TGarBin>(libraries); },
                         .BaudRate = 9600,
                         .IconSubfolder = "Garmin\\Garmin\\"});
    receiver.Models.Add(
        {.Number = 9,
         .Name = "Garmin USB",
         .CreateDriver = [&libraries] { return std::make_unique<TGarminUSB>(libraries, MakeGarminUsbTransport()); },
         .UsesSerialPort = false,
         .IconSubfolder = "Garmin\\Garmin\\"});
}
