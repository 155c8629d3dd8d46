#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

#include <array>
#include <functional>
#include <optional>

#include "core/types.h"
#include "vector/vmi/vmi_library.h"

/// The data sets whose maps the program treats in their own way, as (family, code).
namespace VmiDataSet {
inline constexpr std::pair<int, int> Canada{2, 1};
inline constexpr std::pair<int, int> NorthAmerica{2, 3};
inline constexpr std::pair<int, int> TeleAtlas{1, 1000};
inline constexpr std::pair<int, int> Hebrew{2, 5};
/// Never drawn as an overlay.
inline constexpr std::pair<int, int> NoOverlay{0, 9};
}  // namespace VmiDataSet

/// Puts a carriage return before each lone line feed, or a line feed after each lone carriage return; a text with
/// both stays as it is.
QString NormalizeLineBreaks(const QString& text);

/// One session of the vector-map engine with at most one open GMF map. Main thread only; the engine calls back
/// during `Render` and `RenderOverlay`. Throws EVmi from the constructor when the engine is missing.
class TVMI {
public:
    /// The screen's pixels an inch, against which the resolution of a canvas is measured.
    static constexpr double ScreenDpi = 96;

    explicit TVMI(TVmiLibrary& library = VmiLibrary());
    ~TVMI();
    TVMI(const TVMI&) = delete;
    TVMI& operator=(const TVMI&) = delete;

    /// Then ask `LastError`: 0 means open.
    void OpenMap(const QString& path);
    void CloseMap();
    bool IsOpen() const { return opened_; }
    const QString& MapFile() const { return mapFile_; }
    int LastError() const { return lastError_; }
    QString LastErrorText() const { return VmiErrorText(lastError_); }

    /// The map's extent, widened by a fiftieth on each side.
    const VmiWorldRect& Extent() const { return extent_; }
    double GetNorth() const { return extent_.North; }
    double GetSouth() const { return extent_.South; }
    double GetWest() const { return extent_.West; }
    double GetEast() const { return extent_.East; }
    std::pair<int, int> DataSet() const { return {dataSetFamily_, dataSetCode_}; }
    int DataSetFamily() const { return dataSetFamily_; }
    int DataSetCode() const { return dataSetCode_; }
    const QString& Title() const { return texts_[1]; }
    /// The five texts of the map's description, line breaks normalised; the second is the title.
    const std::array<QString, 5>& InfoTexts() const { return texts_; }

    // Program-wide in the engine.
    void SetDefaultFont(const QFont& font);
    void SetLineNamesFont(const QFont& font);
    void SetLabelsFont(const QFont& font);
    void SetImageDir(const QString& folder);

    /// Draws the map rectangle `area` into `pixels` of the canvas and gives the scale denominator of the drawing. A
    /// `givenScale` of 0 is measured; a `resolution` of 0 is the canvas's against the screen's. An improper `area` is
    /// taken from the pixels through the last view.
    int Render(QImage& canvas, VmiWorldRect area, int givenScale, double resolution, double detailSize,
               double detailFactor, const QRect& pixels);
    /// The same for an overlay, which maps positions through its events and leaves the last view as it was.
    int RenderOverlay(QImage& canvas, const VmiWorldRect& area, double detailSize, double detailFactor,
                      const QRect& pixels);

    /// Through the events when they are set, else linearly over the last view.
    QPoint WorldToPixel(double longitude, double latitude) const;
    TLatLong PixelToWorld(int x, int y) const;

    void SetSearchFile(const QString& path) { searchFile_ = path; }
    const QString& SearchFile() const { return searchFile_; }
    /// Opens the search index on the first of nested calls, when it exists.
    void BeginSearch();
    void EndSearch();
    QString FindCity(const QString& city, const QString& state, const QString& country);
    QString FindRoad(const QString& street, const QString& district, const QString& city, const QString& state,
                     const QString& country);

    /// Asked for each layer before it is drawn; it may change the style and clear `draw`.
    std::function<void(const QString& layer, VmiLayerStyle& style, bool& draw)> OnLayerStyle;
    std::function<void()> OnLayersDone;
    std::function<QPoint(const TLatLong& position)> OnWorldToScreen;
    std::function<TLatLong(const QPoint& pixel)> OnScreenToWorld;

private:
    static void MapCallback(void* user, int32_t kind, double* x, double* y, int32_t* pixelX, int32_t* pixelY);
    static int32_t LayerCallback(void* user, int32_t kind, const char* layerName, VmiLayerStyle* style);
    void ReadInfo();
    double DpiOf(const QImage& canvas) const;

    TVmiLibrary& library_;
    QString mapFile_;
    int fileHandle_ = 0;
    int session_ = 0;
    VmiWorldRect extent_{};
    bool opened_ = false;
    VmiWorldRect viewRect_{};
    QRect viewPixels_;
    int searchCount_ = 0;
    QString searchFile_;
    int searchHandle_ = 0;
    int dataSetFamily_ = 0;
    int dataSetCode_ = 0;
    std::array<QString, 5> texts_;
    int lastError_ = 0;
};
