#include "exchange/earth/earth_link.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "exchange/earth/earth_component.h"
#include "exchange/kml/kml.h"
#include "exchange/ui/earth_image_info.h"
#include "maprecord/map_info.h"
#include "mapview/export/area_export.h"
#include "mapview/export/area_resample.h"
#include "mapview/host/map_host.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/clock.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/numbers.h"
#include "platform/user_folders.h"

namespace {

/// The globe settles before the layers go to it again.
constexpr int SettleMs = 3000;
/// The layers are off the picture before it is taken.
constexpr int ClearMs = 1000;
constexpr int GridSteps = 19;
constexpr double NoRotation = 0.0001;
constexpr double LeastTurn = 0.1;

void OfferPage(const QString& message, const TSetting<QString>& address) {
    const QString page = address.Get();
    if (page.isEmpty()) {
        ShowWarningBox(message);
        return;
    }
    if (Confirm(message + '\r' + Translate("GE100001", "Do you want to install it now?"))) OpenAddress(QUrl(page));
}

/// Waits, with the interface alive.
void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

/// The picture is coded whole before it is saved, so that one that cannot be coded leaves no file and says `failure`,
/// and a save that fails says why.
void SavePicture(const QString& file, const QImage& picture, const char* format, const QString& failure) {
    QByteArray coded;
    QBuffer buffer(&coded);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format)) throw ECorvane(failure);
    SaveFile(file, coded);
}

/// The largest picture of the map that goes to the globe: 64 MB.
constexpr qint64 MaxOverlayPixels = 4096 * 4096;

/// The window pixels of the selection. A scanned map keeps its selection in its own pixels, not in the window's.
std::optional<QRect> SelectionInWindow(const TCvnMap& view) {
    if (!view.HasSelection() || !view.Host().IsRaster()) return view.SelectionRect();
    const auto first = view.LatLonToScreen(view.GetSelectionCorner(0));
    const auto second = view.LatLonToScreen(view.GetSelectionCorner(1));
    if (!first || !second) return std::nullopt;
    const QRectF box = QRectF(*first, *second).normalized();
    return QRect(QPoint(Round(box.left()), Round(box.top())), QPoint(Round(box.right()) - 1, Round(box.bottom()) - 1));
}

}  // namespace

QString Earth::DataFolder() {
    return GetAppDataFolder() + "Corvane/GE/";
}

QString Earth::ImagesFolder() {
    return GetMyDocumentsFolder() + "Corvane/Maps/GE/";
}

TCvnGE::TCvnGE() {
    ForceFolders(Earth::DataFolder());
    ForceFolders(Earth::ImagesFolder());
}

TCvnGE::~TCvnGE() {
    try {
        SaveSettings();
        if (layers_) layers_->SaveToFolder(Earth::DataFolder());
        if (loaded_) component_->Close();
    } catch (const ECorvane& error) {
        ShowErrorBox(error.Message());
    }
}

bool TCvnGE::LoadPackage(bool silent) {
    if (component_) return true;
    try {
        component_ = std::make_unique<TEarthComponent>();
    } catch (const EMissingComponent& error) {
        if (!silent) {
            OfferPage(Translate("GE100000", "Can't find required components.") + '\n' +
                          Translate("Earth.Missing", "Google Earth needs the component %1, which is not installed.")
                              .arg(TEarthComponent::Name) +
                          '\n' + error.Message(),
                      Earth::InstallAddress);
        }
        return false;
    }
    layers_ = std::make_unique<TCvnFeatureList>(component_.get(), GetAppProfile().GetProductId(),
                                                static_cast<std::uint32_t>(LayerFileSeed.Get()));
    if (layers_->LoadFromFolder(Earth::DataFolder()) > 0) {
        const QPointer<QObject> linked = guard_.get();
        ShowErrorBox(Translate("Earth.LayerReadError", "Layer Read Error"));
        return linked;
    }
    return true;
}

bool TCvnGE::LoadGE(QWidget* panel) {
    panel_ = panel;
    if (!panel || !LoadPackage(false)) return false;
    // The globe answers from a thread of its own, and the answer may arrive after the program has closed the link.
    return component_->Load(panel->winId(), [this, linked = QPointer<QObject>(guard_.get())](bool loaded) {
        if (linked) OnGELoaded(loaded);
    });
}

void TCvnGE::OnGELoaded(bool loaded) {
    loaded_ = loaded;
    if (loaded) {
        component_->SetShutDown(close_);
        QTimer::singleShot(SettleMs, guard_.get(), [this] {
            if (layers_) layers_->ReloadAll();
        });
    } else {
        const QPointer<QObject> linked = guard_.get();
        OfferPage(Translate("GE100003", "Can't connect to Google Earth."), Earth::HelpAddress);
        if (!linked) return;
        component_->Close();
    }
    if (OnLoaded) OnLoaded(loaded);
}

void TCvnGE::SetShutDownGE(bool close) {
    close_ = close;
    if (component_) component_->SetShutDown(close);
}

void TCvnGE::SyncWithMap(TCvnMap& view) {
    if (!Ready() || !view.HasMap()) return;
    const double width = view.width();
    const double middle = view.height() / 2.0;
    const TLatLong left = view.ScreenToLatLon({0, middle});
    const TLatLong right = view.ScreenToLatLon({width, middle});
    const TLatLong centre = view.ScreenToLatLon({width / 2, middle});
    if (!IsValidLatLong(left) || !IsValidLatLong(right) || !IsValidLatLong(centre)) return;
    component_->SynchronizeView(RhumbLineDistanceBearing(left, right).Distance, centre, rotation_);
}

void TCvnGE::AddLayer(LayerKind kind, const TText& title, const std::function<QString(const QString&)>& build) {
    if (!layers_) return;
    auto layer = std::make_unique<TCvnFeature>(*layers_, TCvnFeature::DefaultOpacity, true, QString(), QString(), kind,
                                               QString(), Translate(title));
    layer->MakeUniqueTitle();
    TCvnFeature& added = *layer;
    layers_->Add(std::move(layer));
    const QString kml = build(added.Title);
    added.Kml = kml;
    if (!SaveLayers()) return;
    if (!kml.isEmpty() && Ready()) component_->LoadKml(kml);
}

bool TCvnGE::SaveLayers() {
    try {
        layers_->SaveToFolder(Earth::DataFolder());
    } catch (const ECorvane& error) {
        const QPointer<QObject> linked = guard_.get();
        ShowErrorBox(error.Message());
        return linked;
    }
    return true;
}

void TCvnGE::ShowWaypoints(const std::vector<TCvnExchangeWaypoint>& waypoints) {
    AddLayer(LayerKind::Waypoints, Kml::WaypointsFolder,
             [&](const QString& title) { return kml_.WaypointsToKml(waypoints, title); });
}

void TCvnGE::ShowRoutes(const std::vector<TCvnExchangeRoute>& routes, std::uint32_t defaultColor) {
    AddLayer(LayerKind::Lines, Kml::RoutesFolder,
             [&](const QString& title) { return kml_.RoutesToKml(routes, title, defaultColor); });
}

void TCvnGE::ShowTracks(const std::vector<TCvnExchangeTrack>& tracks) {
    AddLayer(LayerKind::Lines, Kml::TracksFolder,
             [&](const QString& title) { return kml_.TracksToKml(tracks, title); });
}

QString TCvnGE::GpsIconFile() const {
    const QString chosen = IconFolder + GpsIconName;
    return !GpsIconName.isEmpty() && QFileInfo(chosen).isFile() ? chosen : IconFolder + "GE_GPS.png";
}

void TCvnGE::SendTrackLeg(int course, const QString& trackName, const TLatLong& position, const QString& iconName,
                          int color, bool recording) {
    if (!Ready()) return;
    if (trackName != legTrack_) {
        legTrack_ = trackName;
        legCount_ = 0;
    }
    const TLatLong start = legCount_ == 0 ? position : legEnd_;
    const QString icon = !iconName.isEmpty() && QFileInfo(iconName).isFile() ? iconName : GpsIconFile();
    component_->LoadTrackLeg(trackName, icon, color, start, position, legCount_, course, recording);
    ++legCount_;
    legEnd_ = position;
}

int TCvnGE::MouseWheel(int step) {
    return component_ ? component_->MouseWheel(step) : 0;
}

void TCvnGE::SetRotation(double mapRotation) {
    rotation_ = std::abs(mapRotation) <= NoRotation ? 0 : -mapRotation;
    if (Ready() && IsPanelVisible()) component_->SetRotation(rotation_);
}

bool TCvnGE::SendMapOverlay(TCvnMap& view) {
    if (!Ready() || !IsPanelVisible() || !view.HasMap() || !layers_) return false;
    // The globe lays the picture into a box of latitudes and longitudes, so the picture must have north up. A view
    // that is only turned is drawn so; the image of a scanned map that is turned in itself is not.
    const TCvnMapInfo* record = view.GetMapRecord();
    if (view.Host().IsRaster() && record && std::abs(record->Rotation()) >= LeastTurn) {
        throw ECorvane(Translate("GE005030",
                                 "Please orient raster maps Map Up before exporting selections to Google "
                                 "Earth."));
    }
    const double northAngle = std::remainder(view.GetRotation(), 360.0);
    const double turn = std::abs(northAngle) >= LeastTurn ? northAngle : 0;
    QImage image;
    TLatLonBox extent;
    if (turn != 0 && view.Host().IsRaster()) {
        image = RenderSelectionToBitmap(view, extent);
        if (image.isNull()) return false;
    } else {
        // The whole selection, also where it reaches past the window's edge; the window without one.
        const QRect area = SelectionInWindow(view).value_or(view.rect());
        const TMapProjection shown = view.Projection();
        const QPointF centre = QRectF(area).center();
        const QTransform northUp =
            QTransform::fromTranslate(centre.x(), centre.y()).rotate(-turn).translate(-centre.x(), -centre.y());
        const QRectF picture = northUp.mapRect(QRectF(area));
        // A scanned chart that is not turned goes at its own resolution, whatever the window's zoom, or as near it as
        // the largest picture allows; only what is too large at the window's own size is refused.
        double native = view.Host().IsRaster() && view.GetZoom() > 0 ? 1 / view.GetZoom() : 1;
        if (const double area = picture.width() * picture.height(); area * native * native > MaxOverlayPixels) {
            native = std::max(std::min(1.0, native), std::min(native, std::sqrt(MaxOverlayPixels / area)));
        }
        // Cut down, not rounded: a picture at the largest size stays within it.
        const QSize size(int(picture.width() * native), int(picture.height() * native));
        // A selection made and then zoomed into would be a picture of gigabytes.
        if (qint64(size.width()) * size.height() > MaxOverlayPixels) {
            throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
        }
        image = QImage(size, QImage::Format_RGB32);
        if (area.isEmpty() || image.isNull()) {
            throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
        }
        const TMapProjection projection(shown.Plane(),
                                        shown.PlaneToDevice() * northUp *
                                            QTransform::fromTranslate(-picture.left(), -picture.top()) *
                                            QTransform::fromScale(native, native),
                                        QRectF(QPointF(), QSizeF(size)), shown.Dpi());
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // A snapshot of the map: the window's own view, and what its layers keep of it, stay as they are.
            view.Render(painter, projection.OnMedium(TMapMedium::Export));
        }
        // Pictures in a plane other than that of latitude and longitude are laid onto its grid for the globe.
        image = LatLonPictureOf(std::move(image), projection, extent);
    }
    const TOverlayBox box{.North = extent.North, .West = extent.West, .South = extent.South, .East = extent.East};
    const QString file = layers_->NextOverlayFileName(Earth::DataFolder());
    SavePicture(file, image, "PNG", Translate("G00815", "Selected map area too large. Please, select smaller area."));
    auto layer =
        std::make_unique<TCvnFeature>(*layers_, TCvnFeature::DefaultOpacity, true, file, QString(),
                                      LayerKind::MapOverlay, view.MapName(), Translate("GE004010", "Corvane Image"));
    layer->MakeUniqueTitle();
    const QString kml = kml_.GroundOverlayToKml(file, layer->Title, overlayOpacity_, box, view.MapName());
    layer->Kml = kml;
    layers_->Add(std::move(layer));
    if (!SaveLayers()) return false;
    component_->LoadKml(kml);
    return true;
}

bool TCvnGE::CanImportViews() const {
    return Ready() && panel_ && component_->CanLocatePixels();
}

std::optional<TEarthViewImage> TCvnGE::ImportView(QWidget* owner) {
    if (!CanImportViews()) return std::nullopt;
    TImageInfoForm form(owner, Translate("GE001040", "Import Map From Google"));
    if (!form.Execute()) return std::nullopt;
    const QDateTime now = ToQDateTime(NowUtc());
    TEarthViewImage view{.File = Earth::ImagesFolder() + "ImageGE" +
                                 QString::number(QDate(1899, 12, 30).daysTo(now.date())) +
                                 QString::number(now.time().msecsSinceStartOfDay()) + ".jpg",
                         .Name = form.ImageName(),
                         .Open = form.OpenImage(),
                         .Size = panel_->size()};

    // The bare globe: the layers go, and come back as they were.
    if (layers_) layers_->SetAllVisible(false);
    // The wait lets the program close, which ends this link with it; then the import ends too.
    const QPointer<QObject> linked = guard_.get();
    Wait(ClearMs);
    if (!linked) return std::nullopt;
    QScreen* screen = panel_->screen();
    const QPoint origin = panel_->mapToGlobal(QPoint());
    QImage picture =
        screen ? screen->grabWindow(0, origin.x(), origin.y(), view.Size.width(), view.Size.height()).toImage()
               : QImage();
    if (layers_) layers_->SetAllVisible(true);
    if (picture.isNull()) return std::nullopt;
    SavePicture(view.File, picture, "JPG",
                Translate("Earth.ViewNotSaved", "The view of Google Earth cannot be saved as a picture."));

    // A screen that scales gives the picture more pixels than the panel has points: the globe is asked in points,
    // and the map is tied to the picture's pixels.
    const double across = double(picture.width()) / view.Size.width();
    const double down = double(picture.height()) / view.Size.height();
    const double camera = component_->CameraLongitude().value_or(0);
    for (int i = 0; i <= GridSteps; ++i) {
        for (int j = 0; j <= GridSteps; ++j) {
            const QPoint point(i * view.Size.width() / GridSteps, j * view.Size.height() / GridSteps);
            auto location = component_->PanelXYToLatLon(point.x(), point.y());
            if (!location) continue;
            if (location->Longitude - camera > 180) location->Longitude -= 360;
            if (location->Longitude - camera < -180) location->Longitude += 360;
            view.TiePoints.emplace_back(QPoint(qRound(point.x() * across), qRound(point.y() * down)), *location);
        }
    }
    view.Size = picture.size();
    return view;
}

bool TCvnGE::IsPanelVisible() const {
    return panel_ ? panel_->isVisible() : Earth::Visible.Get();
}

void TCvnGE::SaveSettings() const {
    Earth::Visible.Set(IsPanelVisible());
    Earth::CloseWithProgram.Set(close_);
    Earth::Sync.Set(Sync);
    Earth::PlotGps.Set(PlotGps);
}
