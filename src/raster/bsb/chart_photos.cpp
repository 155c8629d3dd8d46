/*
 * Reads photographs of coastal features through an outside engine whose functions are bound at run
 * time. Constructing a photo binds the engine, opens the file and copies out its texts, positions
 * and size; pixels are produced only when drawing is asked for. The folder listing opens each file
 * in turn to find out whether it is a photograph, whereas the quick folder test looks at
 * extensions alone.
 */
#include "raster/bsb/chart_photos.h"

#include <QDir>

#include "platform/component_library.h"
#include "platform/paths.h"
#include "raster/bsb/chart_photo_api.h"

struct TChartPhoto::TEngine {
    TComponentLibrary Library{ChartPhotoComponent};
    decltype(&PhotoOpen) Open = nullptr;
    decltype(&PhotoText) Text = nullptr;
    decltype(&PhotoSize) Size = nullptr;
    decltype(&PhotoPositions) Positions = nullptr;
    decltype(&PhotoDraw) Draw = nullptr;
    decltype(&PhotoClose) Close = nullptr;

    TEngine() {
        Library.Bind(Open, "PhotoOpen");
        Library.Bind(Text, "PhotoText");
        Library.Bind(Size, "PhotoSize");
        Library.Bind(Positions, "PhotoPositions");
        Library.Bind(Draw, "PhotoDraw");
        Library.Bind(Close, "PhotoClose");
    }
};

namespace {

/// Larger photographs are refused rather than allocated.
constexpr int LargestSide = 20'000;

}  // namespace

TChartPhoto::TChartPhoto(const QString& path) : engine_(std::make_unique<TEngine>()) {
    photo_ = engine_->Open(path.toUtf8().constData());
    if (!photo_) throw ECorvane(path + ": not a chart photograph");
    // The engine's texts last only until the photograph is closed, so they are copied into
    // QStrings that outlive it.
    const auto text = [this](int which) { return QString::fromUtf8(engine_->Text(photo_, which)); };
    info_.FileName = path;
    info_.Title = text(PhotoTitle);
    info_.Description = text(PhotoDescription);
    info_.Note = text(PhotoNote);
    engine_->Positions(photo_, &info_.Position.Latitude, &info_.Position.Longitude, &info_.SecondPosition.Latitude,
                       &info_.SecondPosition.Longitude);
    std::int32_t width = 0, height = 0;
    engine_->Size(photo_, &width, &height);
    size_ = {width, height};
}

TChartPhoto::~TChartPhoto() {
    // Runs before the members are destroyed, so the engine's library is still held for this call.
    if (photo_) engine_->Close(photo_);
}

QImage TChartPhoto::Draw() const {
    // Checked here and not on opening, so a photograph with an unusable size can still be listed.
    // At the limit, 20000 x 20000 pixels of 4 bytes take 1.6 GB.
    if (size_.width() <= 0 || size_.height() <= 0 || size_.width() > LargestSide || size_.height() > LargestSide) {
        throw ECorvane(info_.FileName + ": the photograph has no sensible size");
    }
    QImage image(size_, QImage::Format_RGB32);
    // RGB32 rows have no padding, being whole 4-byte pixels, so the image's memory is the unbroken
    // width x height array that the engine fills.
    if (engine_->Draw(photo_, size_.width(), size_.height(), 0, reinterpret_cast<std::uint32_t*>(image.bits())) != 0) {
        throw ECorvane(info_.FileName + ": the photograph could not be drawn");
    }
    return image;
}

bool FolderHasPictures(const QString& folder) {
    // QDir takes an empty path for the working directory, which would pass the existence test.
    if (folder.isEmpty() || !QDir(folder).exists()) return false;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (HasExtension(entry.fileName(), ".GPH") || HasExtension(entry.fileName(), ".OPH")) return true;
    }
    return false;
}

std::vector<TMaptechPictureInfo> ListPictures(const QString& folder,
                                              const std::function<bool(const TLatLong&)>& accept) {
    std::vector<TMaptechPictureInfo> pictures;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        try {
            const TChartPhoto photo(entry.filePath());
            if (!accept || accept(photo.Info().Position)) pictures.push_back(photo.Info());
        } catch (const EMissingComponent&) {
            // A missing engine ends the listing, so that it does not pass for a folder without
            // photographs.
            throw;
        } catch (const ECorvane&) {
            // Not a photograph.
        }
    }
    return pictures;
}
