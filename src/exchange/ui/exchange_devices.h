#pragma once

#include <QSet>

#include <memory>

#include "gps/devices/device.h"
#include "gps/ui/exchange_dialog.h"
#include "libraries/libraries.h"

class QWidget;

/// The files that the devices of one exchange window have read. A save over one of them keeps what the user did not
/// change there, as the file had it.
using TReadFiles = QSet<QString>;

/// A GPX file, or a Swiss map overlay read as one; an overlay is never written over.
class TGpxFileDevice : public TCvnDevice {
public:
    TGpxFileDevice();

    /// New files are written under `NormalizeGpxFileName`; one that is there under another case of that name is written
    /// over under its own.
    bool NormalizeNames = false;

    std::shared_ptr<TReadFiles> ReadFiles = std::make_shared<TReadFiles>();

    QString Caption() const override;
    bool IsFile() const override { return true; }
    QString FileFilter() const override;
    bool CanSaveInPlace() const override;
    QString SuggestedFileName() const override;
    void ReadDevice() override;
    void WriteDevice() override;
};

/// What a KML or KMZ file side lets the user do: both ways, or only take from it (an import), or only put into it and
/// delete from it (an export).
enum class KmlUse { Both, Import, Export };

/// A KML or KMZ file of the globe viewer: each line is offered as a route and as a track, for the user to take either.
/// Photos of a KMZ come out into the KML media folder.
class TKmlFileDevice : public TCvnDevice {
public:
    explicit TKmlFileDevice(KmlUse use = KmlUse::Both);

    std::shared_ptr<TReadFiles> ReadFiles = std::make_shared<TReadFiles>();

    KmlUse Use() const { return use_; }
    QString Caption() const override;
    /// An import or an export names itself and the file.
    QString WindowTitle() const override;
    bool IsFile() const override { return true; }
    QString FileFilter() const override;
    void ReadDevice() override;
    void WriteDevice() override;
    void ExtractMedia(const std::vector<TCvnExchangeWaypoint>& waypoints) override;

private:
    KmlUse use_;
};

/// "ROUTE1.GPX" becomes "Route1.gpx" and "MyRoute.GPX" "MyRoute.gpx": a name in one case gets a capital and then
/// small letters, and the extension small letters. The folder stays as it is.
QString NormalizeGpxFileName(const QString& path);

/// The device that reads and writes a file of that name, by its extension. The devices of one window share `readFiles`.
std::unique_ptr<TCvnDevice> ExchangeDeviceForFile(const QString& path, KmlUse use = KmlUse::Both,
                                                  std::shared_ptr<TReadFiles> readFiles = {});

/// Opens the exchange of the libraries with a KML or KMZ file, at a page, for an import or an export. A file that
/// does not exist yet gives an empty side, and so does one that the user has agreed to replace (`replaced`): it is not
/// read, and stays as it was until the user saves. Throws when the file cannot be read.
void ExchangeKmlFile(QWidget* parent, const TLibraries& libraries, const QString& path, KmlUse use, ExchangePage start,
                     bool replaced = false);

/// Asks for a file and opens the exchange of the libraries with it. With `normalizeNames` the GPX files that it writes
/// are named by `NormalizeGpxFileName`. Gives whether the dialog was shown.
bool OpenGpxExchange(QWidget* parent, const TLibraries& libraries, bool normalizeNames, const QString& start = {});
/// Opens the exchange of the libraries with this GPX file, without asking.
void ExchangeGpxFile(QWidget* parent, const TLibraries& libraries, const QString& path, bool normalizeNames,
                     ExchangePage start = ExchangePage::Waypoints);
