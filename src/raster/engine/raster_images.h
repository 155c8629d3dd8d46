#pragma once

#include <QImage>
#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/types.h"

/// What the information record of a raster image says of it.
struct TRasterImageInfo {
    std::int32_t Publisher = 0;
    std::int32_t Product = 0;
    /// Five texts; the second is the map's name, the third a note, the fifth its title.
    QStringList Texts;
};

/// The raster calls of the outside vector-map engine, through which the tiled map engine reads ".GVG" images and the
/// index files of the raster map products. World positions are longitude x and latitude y, in degrees, on WGS84.
class TRasterImageLibrary {
public:
    virtual ~TRasterImageLibrary() = default;

    /// Throws EMissingComponent, naming the engine, when it is not installed.
    virtual int BeginSession() = 0;
    virtual void EndSession(int session) = 0;
    /// 0 when the file does not open; `LastErrorText` says why.
    virtual int OpenFile(int session, const QString& path) = 0;
    virtual void CloseFile(int session, int file) = 0;
    /// "203 - Could Not Open File".
    virtual QString LastErrorText() = 0;
    /// Nothing when the engine has no record of the image.
    virtual std::optional<TRasterImageInfo> GetInfo(int file) = 0;
    /// The image's pixels; the right and bottom edges give its size. Empty when the engine does not say.
    virtual QRect GetImageRect(int file) = 0;
    virtual std::optional<TDoublePoint> ImageToWorld(int file, const QPoint& pixel) = 0;
    virtual std::optional<TDoublePoint> WorldToImage(int file, const TDoublePoint& world) = 0;
    /// Draws the image's pixels `source` into the whole of `target`, an RGB32 image. False when nothing was drawn.
    virtual bool RenderImage(int file, QImage& target, const QRect& source) = 0;
};

/// The engine that serves the images of the current products, and the older engine for the "NORM.INI" index files.
enum class TRasterImageEngine { Current, Older };

/// The program's start-up says where the engines are; without that, opening an image names the missing component.
void SetRasterImageLibrary(TRasterImageEngine engine, std::function<TRasterImageLibrary&()> library);
/// Throws EMissingComponent when no engine was set.
TRasterImageLibrary& RasterImageLibrary(TRasterImageEngine engine);

/// ".GVG", "IK3D.INI" or "NORM.INI", in whatever case.
bool IsRasterImageFile(const QString& path);
/// "NORM.INI" files are read through the older engine.
bool IsOlderRasterIndex(const QString& path);
