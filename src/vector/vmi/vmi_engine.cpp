/*
 * Wraps one session of the vector-map engine: opens a map, draws it onto a QImage, and searches
 * for cities and roads. While drawing, the engine can call back through two static functions,
 * which find the object through `user` and convert positions or ask how to draw a layer.
 * Conversion uses the OnWorldToScreen and OnScreenToWorld handlers where they are set, else the
 * area and pixels of the last Render. The search file has its own count, apart from the map, so
 * BeginSearch and EndSearch belong in pairs.
 */
#include "vector/vmi/vmi_engine.h"

#include <QFileInfo>

#include "core/geo/great_circle.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

constexpr double InchesPerMetre = 39.370078740157480;

VmiCanvas CanvasOf(QImage& image, int dpi) {
    return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
            static_cast<int32_t>(image.bytesPerLine()), dpi};
}

// Right and bottom lie one past the last pixel: a rectangle 100 wide from 10 gives 110, where
// QRect::right() says 109.
VmiPixelRect PixelRectOf(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

bool IsProper(const VmiWorldRect& rect) {
    return rect.North > rect.South && rect.East > rect.West;
}

}  // namespace

// Text that has both marks is left alone, since replacing the feeds in "\r\n" would double the
// returns.
QString NormalizeLineBreaks(const QString& text) {
    const bool feeds = text.contains('\n');
    const bool returns = text.contains('\r');
    if (feeds && !returns) return QString(text).replace("\n", "\r\n");
    if (returns && !feeds) return QString(text).replace("\r", "\r\n");
    return text;
}

TVMI::TVMI(TVmiLibrary& library) : library_(library) {
    session_ = library_.BeginSession();
    // The engine gets `this` as the user pointer, so the object must stay at its address while the
    // session lasts.
    library_.SetMapCB(session_, &TVMI::MapCallback, this);
    library_.SetLayerCB(session_, &TVMI::LayerCallback, this);
}

TVMI::~TVMI() {
    try {
        CloseMap();
        while (searchCount_ > 0) EndSearch();
        library_.EndSession(session_);
    } catch (const EVmi&) {
        // The library went away first; there is nothing left to release.
    }
}

void TVMI::OpenMap(const QString& path) {
    CloseMap();
    const QString lookup = ChangeExtension(path, ".LKP");
    const auto lookupPath = FindPath(lookup);
    fileHandle_ = library_.OpenFile(session_, path, lookupPath.value_or(QString()), &extent_);
    lastError_ = library_.GetLastError();
    // An error code does not throw: the map stays closed and the reason is left in lastError_.
    if (lastError_ != 0) return;
    try {
        // Adds a margin of a fiftieth on each side: latitudes 40 to 50 become 39.8 to 50.2.
        const double dy = (extent_.North - extent_.South) / 50;
        const double dx = (extent_.East - extent_.West) / 50;
        extent_ = {extent_.West - dx, extent_.North + dy, extent_.South - dy, extent_.East + dx};
        mapFile_ = path;
        // Must be set before ReadInfo: if that throws, CloseMap below releases the file only when
        // opened_ is true.
        opened_ = true;
        searchFile_ = ChangeExtension(path, ".SEB");
        ReadInfo();
    } catch (...) {
        CloseMap();
        throw;
    }
}

void TVMI::ReadInfo() {
    const VmiMapInfo* info = library_.GetInfo(fileHandle_);
    if (!info) return;
    dataSetFamily_ = info->Family;
    dataSetCode_ = info->Code;
    // The test sees the extent with its margins: a width of 174 degrees has become 180.96 and is
    // replaced by -180 to -60.
    if (DataSet() == VmiDataSet::NorthAmerica && extent_.East - extent_.West > 180) {
        extent_.West = -180;
        extent_.East = -60;
    }
    const char* texts[] = {info->Text1, info->Title, info->Text3, info->Text4, info->Text5};
    for (int i = 0; i < 5; ++i) texts_[i] = NormalizeLineBreaks(texts[i] ? FromAnsi(QByteArray(texts[i])) : QString());
    if (DataSet() == VmiDataSet::NorthAmerica && texts_[1] == "USA Street Maps" &&
        FileNameOf(mapFile_).left(6).compare("Canada", Qt::CaseInsensitive) == 0) {
        texts_[1] = "Canada Street Maps";
    }
    // Other data sets set 0 again, so that the charset of a Hebrew map does not carry over to
    // them.
    library_.SetCharset(DataSet() == VmiDataSet::Hebrew ? 177 : 0);
}

void TVMI::CloseMap() {
    if (!opened_) return;
    // Cleared first, so that a throw from CloseFile does not lead to a second close of the same
    // handle.
    opened_ = false;
    library_.CloseFile(session_, fileHandle_);
    mapFile_.clear();
}

namespace {

int WeightOf(const QFont& font) {
    return font.bold() ? 700 : 400;
}

int PointsOf(const QFont& font) {
    return std::abs(font.pointSize() > 0 ? font.pointSize() : Round(font.pointSizeF()));
}

}  // namespace

void TVMI::SetDefaultFont(const QFont& font) {
    library_.SetDefaultFont(font.family(), PointsOf(font), WeightOf(font));
}

void TVMI::SetLineNamesFont(const QFont& font) {
    library_.SetLineNamesFont(font.family(), PointsOf(font), WeightOf(font));
}

void TVMI::SetLabelsFont(const QFont& font) {
    library_.SetLabelsFont(font.family(), PointsOf(font), WeightOf(font));
}

void TVMI::SetImageDir(const QString& folder) {
    library_.SetImageDir(folder);
}

double TVMI::DpiOf(const QImage& canvas) const {
    const int dotsPerMetre = canvas.dotsPerMeterX();
    return dotsPerMetre > 0 ? dotsPerMetre / InchesPerMetre : ScreenDpi;
}

int TVMI::Render(QImage& canvas, VmiWorldRect area, int givenScale, double resolution, double detailSize,
                 double detailFactor, const QRect& pixels) {
    // The negated comparison also refuses a NaN, which `detailFactor <= 0` would let through.
    if (pixels.isEmpty() || !(detailFactor > 0)) return 0;
    const double dpi = DpiOf(canvas);
    if (resolution <= 0) resolution = dpi / ScreenDpi;
    // An improper area is replaced by the box around the four pixel corners, as a handler may turn
    // the map. This must come before viewRect_ is overwritten, because PixelToWorld may fall back
    // on the previous one.
    if (!IsProper(area)) {
        const TLatLong corners[] = {
            PixelToWorld(pixels.left(), pixels.top()), PixelToWorld(pixels.right() + 1, pixels.top()),
            PixelToWorld(pixels.left(), pixels.bottom() + 1), PixelToWorld(pixels.right() + 1, pixels.bottom() + 1)};
        area = {corners[0].Longitude, corners[0].Latitude, corners[0].Latitude, corners[0].Longitude};
        for (const TLatLong& corner : corners) {
            area.West = std::min(area.West, corner.Longitude);
            area.East = std::max(area.East, corner.Longitude);
            area.South = std::min(area.South, corner.Latitude);
            area.North = std::max(area.North, corner.Latitude);
        }
    }
    // The scale is measured along the middle latitude over a tenth of the width, because a great
    // circle across a wide area leaves the parallel and comes out shorter. At 96 dpi, 1000 m on 96
    // pixels (a tenth of 960) gives 39370. A detailFactor of 2 then sends 19685 to the engine,
    // while the caller still gets 39370.
    const double middle = (area.North + area.South) / 2;
    const double tenth = (area.East - area.West) / 10;
    const double d = GreatCircleDistanceBearing({middle, area.West}, {middle, area.West + tenth}).Distance;
    const double h = dpi * d * InchesPerMetre;
    const double width = pixels.width();
    int result = givenScale;
    int engineScale = 0;
    if (givenScale != 0) {
        engineScale = Round(givenScale / detailFactor);
    } else {
        result = Round(h / (width / 10));
        engineScale = Round(h / (width / 10) / detailFactor);
    }
    // Stored before drawing, since the position callbacks may read both during library_.Render.
    viewRect_ = area;
    viewPixels_ = pixels;
    if (opened_) {
        VmiCanvas target = CanvasOf(canvas, Round(dpi));
        library_.Render(session_, target, PixelRectOf(pixels), area, engineScale, detailSize, resolution);
    }
    return result;
}

// Unlike Render, this leaves viewRect_ and viewPixels_ alone, so positions come from the handlers
// or from the last Render.
int TVMI::RenderOverlay(QImage& canvas, const VmiWorldRect& area, double detailSize, double detailFactor,
                        const QRect& pixels) {
    if (DataSet() == VmiDataSet::NoOverlay || !(detailFactor > 0)) return 0;
    const double dpi = DpiOf(canvas);
    const double resolution = dpi / ScreenDpi;
    const double d = GreatCircleDistanceBearing({area.North, area.West}, {area.South, area.East}).Distance;
    const double diagonal = std::hypot(pixels.width(), pixels.height());
    if (diagonal <= 0) return 0;
    // The diagonal, 500 pixels for 300 by 400, is taken at ScreenDpi; the canvas's own density
    // reaches the engine through `resolution` and the canvas record.
    const double c = d * InchesPerMetre * ScreenDpi / diagonal;
    if (opened_) {
        VmiCanvas target = CanvasOf(canvas, Round(dpi));
        library_.Render(session_, target, PixelRectOf(pixels), area, Round(c / detailFactor), detailSize, resolution);
    }
    return Round(c);
}

QPoint TVMI::WorldToPixel(double longitude, double latitude) const {
    if (OnWorldToScreen) return OnWorldToScreen({latitude, longitude});
    const VmiWorldRect& r = viewRect_;
    if (!IsProper(r)) return {};
    // With West 10, East 20 and 500 pixels from left 0, longitude 12 falls on pixel 100.
    return {viewPixels_.left() + Round((longitude - r.West) / (r.East - r.West) * viewPixels_.width()),
            viewPixels_.top() + Round((r.North - latitude) / (r.North - r.South) * viewPixels_.height())};
}

TLatLong TVMI::PixelToWorld(int x, int y) const {
    if (OnScreenToWorld) return OnScreenToWorld({x, y});
    const VmiWorldRect& r = viewRect_;
    const double width = viewPixels_.width();
    const double height = viewPixels_.height();
    if (width <= 0 || height <= 0) return {r.South, r.West};
    // Rows count downwards, so latitude is measured up from the bottom edge: with 40 to 50 degrees
    // on 200 rows from 0, row 50 gives 40 + 150 / 200 * 10 = 47.5.
    return {r.South + (viewPixels_.top() + height - y) / height * (r.North - r.South),
            r.West + (x - viewPixels_.left()) / width * (r.East - r.West)};
}

void TVMI::MapCallback(void* user, int32_t kind, double* x, double* y, int32_t* pixelX, int32_t* pixelY) {
    const auto* self = static_cast<const TVMI*>(user);
    if (!self || !x || !y || !pixelX || !pixelY) return;
    if (kind == 1) {
        const QPoint pixel = self->WorldToPixel(*x, *y);
        *pixelX = pixel.x();
        *pixelY = pixel.y();
    } else if (kind == 2) {
        const TLatLong position = self->PixelToWorld(*pixelX, *pixelY);
        *x = position.Longitude;
        *y = position.Latitude;
    }
}

int32_t TVMI::LayerCallback(void* user, int32_t kind, const char* layerName, VmiLayerStyle* style) {
    auto* self = static_cast<TVMI*>(user);
    if (kind == 1) {
        // Without a handler the layer is drawn in the style that the engine passed in.
        bool draw = true;
        if (style && self && self->OnLayerStyle) {
            self->OnLayerStyle(FromAnsi(QByteArray(layerName ? layerName : "")), *style, draw);
        }
        return draw ? -1 : 0;
    }
    if (kind == 2 && self && self->OnLayersDone) self->OnLayersDone();
    return -1;
}

// The first call opens the file, nested ones raise the count. Without a search file the count
// stays 0, so the finds return empty text and the matching EndSearch does nothing.
void TVMI::BeginSearch() {
    if (searchCount_ >= 1) {
        ++searchCount_;
    } else if (QFileInfo::exists(searchFile_)) {
        searchHandle_ = library_.SeOpenFile(searchFile_);
        searchCount_ = 1;
    }
}

void TVMI::EndSearch() {
    if (searchCount_ <= 0) return;
    if (--searchCount_ == 0) library_.SeCloseFile(searchHandle_);
}

QString TVMI::FindCity(const QString& city, const QString& state, const QString& country) {
    return searchCount_ > 0 ? library_.SeFindCity(searchHandle_, city, state, country) : QString();
}

QString TVMI::FindRoad(const QString& street, const QString& district, const QString& city, const QString& state,
                       const QString& country) {
    return searchCount_ > 0 ? library_.SeFindRoad(searchHandle_, street, district, city, state, country) : QString();
}
