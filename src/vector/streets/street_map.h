#pragma once

#include <span>

#include "core/translate.h"
#include "geodesy/datums/datum.h"
#include "mapview/vector/vector_map.h"
#include "vector/streets/street_control.h"
#include "vector/streets/ui/street_map_dialogs.h"

class TCvnQueryInfoForm;

/// A switch of the control that the options dialog shows and the settings keep.
struct TStreetSwitch {
    TStreetOption Option;
    const char* Property;
    const char* SettingName;
};

/// What tells the kinds of street-map control apart.
struct TStreetMapKind {
    const char* Component;
    /// Settings section of the switches and the view.
    const char* Section;
    /// Value of section "Map" that keeps the data folder.
    const char* PathSetting;
    /// Folder of the data set on a volume, and the file that marks a complete set.
    const char* DataFolder;
    const char* MarkerFile;
    /// Folders that a given data folder need not hold; the volume search never looks for "Data2".
    TStreetFolderSkips PathSkips;
    std::span<const TStreetSwitch> Switches;
    bool AutoQueryDefault;
    /// Handed to the control's query with the cursor's position.
    double QueryRadius;
    /// Limits laid over the control's whole coverage; NaN keeps the control's edge.
    TLatLongBox CoverageLimits;
    /// The control works in a datum of the user's choice.
    bool HasDatum;
    /// The map's title; in English it also names the kind in the library's records, which keep it untranslated.
    TText Title;
    /// What a library record names when the data folder is not known.
    const char* PseudoPath;
};

/// The datum that the kind's control works in: the one the user chose, where the kind has a choice, else WGS84.
TDatum StoredStreetDatum(const TStreetMapKind& kind);
/// The control's whole coverage within the kind's limits, in the control's datum.
TLatLongBox LimitedCoverage(const TStreetMapKind& kind, const TLatLongBox& whole);
/// A hidden control of the kind, set up as every map of the kind sets it up: its whole view, which depends on its
/// proportions, is then the one the map opens on.
std::unique_ptr<TStreetControl> MakeStreetControl(const TStreetMapKind& kind);
/// Hands the control the folders of the data set in `folder`, whatever their case.
void SetStreetDataFolders(TStreetControl& control, const QString& folder);

/// The base of the street maps that a hidden control draws for an extent: it keeps the extent in the control's degrees,
/// fitted to the control's proportions and inside the coverage, and lets the control render whatever a window, page or
/// picture asks for. Positions that pass through it are WGS84.
class TCvnChicagoMap : public TCvnVectorMap {
    Q_OBJECT
public:
    /// The data folder comes from the source's path (the folder or its marker file), else from the settings, else from
    /// a search of the mounted volumes, else from the user.
    void Open(const TMapSource& source) override;
    ~TCvnChicagoMap() override;

    TMapProjection Projection() const override;
    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    bool IsOnMap(const TLatLong& position) const override;
    bool ShowsObjectAt(const TLatLong& position) const override { return IsOnMap(position); }
    /// Only tells; the view does not move.
    void KeepPositionInView(const TLatLong&, std::optional<double>) override {}
    void ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) override;
    void ShowWholeMap() override;
    void ShowMapSettings() override;
    void ShowStreetLookup() override;
    const TDatum& GetDatum() const override { return datum_; }
    /// Takes the datum that the settings hold for maps of this kind, as a change in the preferences stored it.
    void ReloadDatum();

    const TStreetMapKind& Kind() const { return kind_; }
    /// Latitude degrees shown per longitude degree at equal screen distance.
    static constexpr double ScreenAspect = 0.85;
    /// Empty while no data was found.
    const QString& DataPath() const { return MapFileName; }
    /// The control's answer for a position, as the query pop-up shows it; empty when it has none.
    QString QueryText(const TLatLong& position);
    const TStreetOptions& Options() const { return options_; }
    void SetOptions(const TStreetOptions& options);

protected:
    TCvnChicagoMap(const TStreetMapKind& kind, QWidget* parent);

    /// Fitted to the proportions, at least a pixel of a micro-degree high, and moved into the coverage.
    void ShowArea(const TLatLongBox& area) override;
    void HoverElapsed(const QPoint& point) override;
    void HoverEnded() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TRendered {
        TLatLongBox Asked;
        QSize Size;
        TLatLongBox Shown;
        QImage Picture;
    };

    void FindData(const TMapSource& source);
    void UseDataPath(const QString& path);
    void LoadSettings();
    void SaveSettings() const;
    TLatLongBox FitToControl(TLatLongBox area) const;
    /// The window's picture is kept; other pictures (overview, page, export) are made afresh.
    const TRendered& RenderWindow(const TLatLongBox& area);
    TRendered Render(const TLatLongBox& area, QSize size);
    /// Adopts the extent that the control shows, which is that of the picture.
    void AdoptControlView();

    const TStreetMapKind& kind_;
    bool opened_ = false;
    std::unique_ptr<TStreetControl> control_;
    TDatum datum_;
    std::shared_ptr<const TMapPlane> plane_;
    TStreetOptions options_{};
    TRendered rendered_;
    /// The window's size when the extent was last set, which a resize keeps the scale of.
    QSize fittedSize_;
    QPointer<TCvnQueryInfoForm> queryForm_;
};

/// Streets of the United States.
class TCvnUSAMap : public TCvnChicagoMap {
    Q_OBJECT
public:
    explicit TCvnUSAMap(QWidget* parent = nullptr);
    static const TStreetMapKind Description;
    /// What a library record of it names.
    static constexpr const char* PseudoPath = "USSTREETS:";
};

/// Streets of South Africa, in a datum of the user's choice.
class TCvnSAMap : public TCvnChicagoMap {
    Q_OBJECT
public:
    explicit TCvnSAMap(QWidget* parent = nullptr);
    static const TStreetMapKind Description;
    static constexpr const char* PseudoPath = "SASTREETS:";
    THandheldPicture HandheldPicture() const override { return THandheldPicture::Area; }
};
