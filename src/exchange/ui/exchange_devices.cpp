#include "exchange/ui/exchange_devices.h"

#include <QDir>
#include <QFileInfo>

#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "exchange/gpx/gpx.h"
#include "exchange/kml/kml.h"
#include "gps/ui/exchange_dialog.h"
#include "libraries/formats/ui/library_files.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr DeviceCapabilities FileCapabilities{0x2 | 0x4 | 0x8 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400 | 0x800};
/// A KML file opened both ways: its lines are routes and tracks at once, so a track deleted there would come back from
/// its route with the next reading.
constexpr DeviceCapabilities KmlCapabilities{0x2 | 0x4 | 0x8 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400};
/// Take all three.
constexpr DeviceCapabilities ImportCapabilities{0xE0};
/// Put and delete all three.
constexpr DeviceCapabilities ExportCapabilities{0xE0E};

QString ExchangeFileFilter() {
    return Translate("Exchange.GpxFiles", "GPX Files (*.gpx)") + ";;" +
           Translate("Exchange.KmlFiles", "Google Earth Files (*.kml *.kmz)") + ";;" +
           Translate("Exchange.XolFiles", "Swiss Map Overlays (*.xol)") + ";;" +
           Translate("Exchange.AllFiles", "All Files (*.*)");
}

/// The file that a save under `NormalizeGpxFileName` writes: a file that is there is written over under its own name;
/// only a new file takes the new name, and only while no other file answers to it, in any case of its letters: that
/// one was neither read nor named by the user, so the typed name is kept instead. So Save on "TRIP.GPX" writes
/// TRIP.GPX, and Save As "route.gpx" beside a Route.gpx makes route.gpx.
QString NormalizedTarget(const QString& path) {
    if (QFileInfo(path).isFile()) return path;
    const QString normalized = NormalizeGpxFileName(path);
    const QFileInfo wanted(normalized);
    if (wanted.exists()) return path;
    const QStringList namesakes = wanted.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : namesakes) {
        if (name.compare(wanted.fileName(), Qt::CaseInsensitive) == 0) return path;
    }
    return normalized;
}

/// The dialog starts on the file through the same `DeviceForFile` as the files it goes on to open.
void OpenOnFile(TCvn4ExchangeDlg& dialog, const QString& path) {
    std::unique_ptr<TCvnDevice> device = dialog.DeviceForFile(path);
    device->FileName = path;
    dialog.SetDevice(std::move(device));
}

}  // namespace

TGpxFileDevice::TGpxFileDevice() {
    Name = "GPX";
    Capabilities = FileCapabilities;
}

QString TGpxFileDevice::Caption() const {
    return Translate("Exchange.GpxData", "GPX Data");
}

QString TGpxFileDevice::FileFilter() const {
    return ExchangeFileFilter();
}

bool TGpxFileDevice::CanSaveInPlace() const {
    return !HasExtension(FileName, ".XOL");
}

QString TGpxFileDevice::SuggestedFileName() const {
    return CanSaveInPlace() ? FileName : ChangeExtension(FileName, ".gpx");
}

void TGpxFileDevice::ReadDevice() {
    TGpx gpx;
    // Save writes the list back in place: a file cut short is refused, so that its rest is not lost.
    gpx.LoadWholeFile(FileName);
    Data = std::move(gpx.Data);
    ReadFiles->insert(QFileInfo(FileName).absoluteFilePath());
}

void TGpxFileDevice::WriteDevice() {
    if (NormalizeNames) FileName = NormalizedTarget(FileName);
    const TGpx gpx{Data};
    ReadFiles->contains(QFileInfo(FileName).absoluteFilePath()) ? gpx.SaveOver(FileName, Confirm)
                                                                : gpx.SaveToFile(FileName);
}

TKmlFileDevice::TKmlFileDevice(KmlUse use) : use_(use) {
    // The name by which the exchange knows that photos are to be extracted.
    Name = "GE_Name";
    Capabilities = use == KmlUse::Import   ? ImportCapabilities
                   : use == KmlUse::Export ? ExportCapabilities
                                           : KmlCapabilities;
}

QString TKmlFileDevice::Caption() const {
    return Translate("Exchange.KmlData", "Google Earth");
}

QString TKmlFileDevice::WindowTitle() const {
    if (use_ == KmlUse::Both) return {};
    const QString what = use_ == KmlUse::Import ? Translate("GE002010", "Import Google Earth KML")
                                                : Translate("GE002020", "Export Google Earth KML");
    return Translate("DEV01000", "Corvane Data Exchange") + " - " + what + " (" + FileName + ')';
}

QString TKmlFileDevice::FileFilter() const {
    return ExchangeFileFilter();
}

void TKmlFileDevice::ReadDevice() {
    Data = ReadKmlFile(FileName);
    ReadFiles->insert(QFileInfo(FileName).absoluteFilePath());
}

void TKmlFileDevice::WriteDevice() {
    if (ReadFiles->contains(QFileInfo(FileName).absoluteFilePath())) {
        SaveKmlOver(FileName, Data, Confirm);
    } else {
        WriteKmlFile(FileName, Data, Confirm);
    }
}

void TKmlFileDevice::ExtractMedia(const std::vector<TCvnExchangeWaypoint>& waypoints) {
    ExtractImages(FileName, waypoints, Confirm);
}

QString NormalizeGpxFileName(const QString& path) {
    const QString folder = FolderOf(path);
    QString base = BaseNameOf(path);
    const QString extension = ExtensionOf(path).toLower();
    if (!base.isEmpty() && (base == base.toUpper() || base == base.toLower())) {
        base = base.left(1).toUpper() + base.mid(1).toLower();
    }
    return folder + base + extension;
}

std::unique_ptr<TCvnDevice> ExchangeDeviceForFile(const QString& path, KmlUse use,
                                                  std::shared_ptr<TReadFiles> readFiles) {
    if (!readFiles) readFiles = std::make_shared<TReadFiles>();
    if (HasExtension(path, ".KML") || HasExtension(path, ".KMZ")) {
        auto device = std::make_unique<TKmlFileDevice>(use);
        device->ReadFiles = std::move(readFiles);
        return device;
    }
    auto device = std::make_unique<TGpxFileDevice>();
    device->ReadFiles = std::move(readFiles);
    return device;
}

void ExchangeKmlFile(QWidget* parent, const TLibraries& libraries, const QString& path, KmlUse use, ExchangePage start,
                     bool replaced) {
    TCvn4ExchangeDlg dialog(libraries, parent);
    // Another file opened there is used the same way.
    dialog.DeviceForFile = [use, readFiles = std::make_shared<TReadFiles>()](const QString& other) {
        return ExchangeDeviceForFile(other, use, readFiles);
    };
    OpenOnFile(dialog, path);
    dialog.StartPage(start);
    const auto counts = [&libraries] {
        return std::array{libraries.Waypoints.ItemCount(), libraries.Routes.ItemCount(), libraries.Tracks.ItemCount()};
    };
    const auto before = counts();
    dialog.Execute(!replaced);
    // Closing the window is no import: the user is told so, and not left to believe otherwise.
    if (use == KmlUse::Import && counts() == before) {
        ShowImportReport(
            parent, {Format(Translate("Exchange.NothingImported", "Nothing was copied from %s into the libraries."),
                            FileNameOf(path))});
    }
}

bool OpenGpxExchange(QWidget* parent, const TLibraries& libraries, bool normalizeNames, const QString& start) {
    // A new name is a file that Save will make.
    const auto chosen = ChooseFileToOpenOrCreate(parent,
                                                 {.Title = Translate("Exchange.OpenTitle", "Open GPX File"),
                                                  .Filters = ExchangeFileFilter().split(";;"),
                                                  .Start = start},
                                                 false);
    if (!chosen) return false;
    ExchangeGpxFile(parent, libraries, chosen->Path, normalizeNames);
    return true;
}

void ExchangeGpxFile(QWidget* parent, const TLibraries& libraries, const QString& path, bool normalizeNames,
                     ExchangePage start) {
    TCvn4ExchangeDlg dialog(libraries, parent);
    // Every file that the dialog goes on to write, by Save or Save As, is named the same way.
    dialog.DeviceForFile = [normalizeNames, readFiles = std::make_shared<TReadFiles>()](const QString& other) {
        std::unique_ptr<TCvnDevice> device = ExchangeDeviceForFile(other, KmlUse::Both, readFiles);
        if (auto* gpx = dynamic_cast<TGpxFileDevice*>(device.get())) gpx->NormalizeNames = normalizeNames;
        return device;
    };
    OpenOnFile(dialog, path);
    dialog.StartPage(start);
    dialog.Execute();
}
