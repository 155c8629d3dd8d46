#include "app/features/features.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "gps/gps_receiver.h"
#include "receivers/garmin/garmin_serial.h"
#include "receivers/garmin/garmin_usb.h"
#include "receivers/garmin/ui/transfer_complete_form.h"

namespace {

constexpr int UsbModel = 9;
/// Once a Garmin receiver on USB was found, the user is not asked again.
const TSetting<bool> GarminUsbFound{"GPS", "USB Found", false};

void OfferGarminUsb(TGpsReceiver& receiver) {
    if (GarminUsbFound.Get() || receiver.Model().Number == UsbModel || GetGarminUsbDevicePath(0).isEmpty()) return;
    // Another model replaces the driver and its transfer, or the data logger and its job, which a window may be waiting
    // on: the question comes at the next change of devices after it.
    if (receiver.IsBusy()) return;
    GarminUsbFound.Set(true);
    if (ShowMessageBox(Translate("Garmin.UsbDetected", "Garmin USB GPS detected.\r\n\r\nUse this GPS?"),
                       MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        ReportErrors([&receiver] { receiver.ApplyModel(UsbModel); });
    }
}

}  // namespace

/// The Garmin receivers: on a serial port with NMEA positions or with PVT records, and on USB.
void AddGarminReceivers(AppContext& app) {
    auto& receiver = app.Get<TGpsReceiver>();
    const TLibraries& libraries = app.Get<TLibraries>();
    receiver.Models.Add({.Number = 1,
                         .Name = "Garmin",
                         .CreateDriver = [&libraries] { return std::make_unique<TGarmin>(libraries); },
                         .BaudRate = 9600,
                         .IconSubfolder = "Garmin\\Garmin\\",
                         .TakesMaps = true});
    receiver.Models.Add({.Number = GarminPvtModel,
                         .Name = Translate("G03800", "Garmin PVT"),
                         .CreateDriver = [&libraries] { return std::make_unique<TGarBin>(libraries); },
                         .BaudRate = 9600,
                         .IconSubfolder = "Garmin\\Garmin\\",
                         .TakesMaps = true});
    receiver.Models.Add({.Number = 9,
                         .Name = "Garmin USB",
                         .CreateDriver =
                             [&app, &libraries] {
                                 auto driver = std::make_unique<TGarminUSB>(libraries, MakeGarminUsbTransport());
                                 QObject::connect(driver.get(), &TGarminUSB::OnTransferComplete, &app.Window,
                                                  [&app] { TTransferCompleteForm::ShowTransferComplete(&app.Window); });
                                 return driver;
                             },
                         .UsesSerialPort = false,
                         .IconSubfolder = "Garmin\\Garmin\\",
                         .TakesMaps = true});
    if (!GetAppProfile().GpsEnabled) return;
    app.On(&AppContext::Started, [&receiver] { OfferGarminUsb(receiver); });
    app.On(&AppContext::DevicesChanged, [&receiver] { OfferGarminUsb(receiver); });
}
