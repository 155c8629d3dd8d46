#pragma once

#include <QImage>

#include <functional>
#include <optional>
#include <vector>

#include "core/types.h"

/// The outside component that reads chart photographs.
inline constexpr char ChartPhotoComponent[] = "MTsdk";

/// One photograph of a chart product's "PICTURES" folder.
struct TMaptechPictureInfo {
    QString FileName;
    QString Title;
    QString Description;
    QString Note;
    /// Where it was taken.
    TLatLong Position;
    /// The point it looks at.
    TLatLong SecondPosition;
};

/// A photograph opened through the outside chart engine. Throws EMissingComponent without the engine, ECorvane for a
/// file that is no photograph.
class TChartPhoto {
public:
    explicit TChartPhoto(const QString& path);
    ~TChartPhoto();
    TChartPhoto(const TChartPhoto&) = delete;
    TChartPhoto& operator=(const TChartPhoto&) = delete;

    const TMaptechPictureInfo& Info() const { return info_; }
    QSize Size() const { return size_; }
    /// The whole picture. Throws ECorvane.
    QImage Draw() const;

private:
    struct TEngine;
    std::unique_ptr<TEngine> engine_;
    struct ChartPhoto* photo_ = nullptr;
    TMaptechPictureInfo info_;
    QSize size_;
};

/// Whether the folder holds a ".GPH" or ".OPH" file.
bool FolderHasPictures(const QString& folder);
/// The photographs among all files of the folder, in name order, that `accept` takes (all without it). Files that
/// are no photographs are left out without a word. Throws EMissingComponent without the engine.
std::vector<TMaptechPictureInfo> ListPictures(const QString& folder,
                                              const std::function<bool(const TLatLong&)>& accept = {});
