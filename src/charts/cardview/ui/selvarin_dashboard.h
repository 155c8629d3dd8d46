#pragma once

#include <QAbstractTableModel>

#include <array>

#include "charts/cards/chart_card_reader.h"
#include "mapview/ui/dashboard_frame.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class TStationTablesTab;

/// The card's ports with their distance and direction from the reference position, as the reader has sorted them.
class TSelvarinPortsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { PortColumn, DistanceColumn, DirectionColumn, ColumnCount };

    void SetReader(TCvnSelvarinMap* reader);
    /// Whether distances are shown: from the GPS or the query position, whichever the user chose.
    void SetDistancesKnown(bool known);
    void SetBearings(bool bearings);
    /// The rows have been re-sorted or their distances changed.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TCvnSelvarinMap* reader_ = nullptr;
    /// The rows the list was last told of.
    int rows_ = 0;
    bool known_ = false;
    bool bearings_ = false;
};

/// What the chart shows at a position, for the chart's context menu.
struct TSelvarinFeaturesAt {
    int CurrentStations = 0;
    bool PanoramicPhoto = false;
    int TideStations = 0;
};
TSelvarinFeaturesAt DescribeSelvarinFeaturesAt(TCvnSelvarinMap& reader, const TLatLong& position);

/// The chart-card dashboard: the chart's display options and layers, the card's ports with their services, a
/// services filter, and the features at a queried position or near the GPS. The map kind owns it and follows its
/// options; the view answers its requests.
class TSelvarinDashFrame : public TDashboardFrame {
    Q_OBJECT
public:
    explicit TSelvarinDashFrame(QWidget* parent = nullptr);
    /// Saves the options.
    ~TSelvarinDashFrame() override;

    /// Texts, choice lists and the stored options.
    void InitControls();
    /// The query marker: blue, with the alpha of its mask.
    QImage GetQueryMarkerBitmap() const;
    /// After the chart opened; the reader stays the kind's.
    void LoadPortsAndServices(TCvnSelvarinMap* reader);
    /// After the PC's time zone or its offset changed: the chart's tide and current times take the new offset, and
    /// the stations at the query position are listed again.
    void RefreshChart();

    // The options that the map kind applies.
    int OverzoomMode() const;
    /// 0 metres, 1 feet, 2 fathoms.
    int DepthUnitCode() const;
    int Presentation() const;
    bool Boundaries() const;
    bool LightSectors() const;
    bool InfillOn() const;
    bool SafetyDepthOn() const;
    double SafetyDepthMetres() const { return safetyDepth_; }
    int AerialMode() const;
    /// 0..1.
    double AerialBlend() const;
    /// The name of the depth unit, as shown.
    QString GetDepthUnits() const;

    void SetOverzoomMode(int mode);
    void SetDepthUnitCode(int code);
    void SetPresentation(int presentation);
    void SetInfillEnabled(bool enabled);
    /// A chart whose infill is turned off from outside leaves the switch without effect, so it is disabled.
    void SetInfillAvailable(bool available);
    void SetSafetyDepth(double metres);

    void SetGpsPosition(const TLatLong& position) override;
    void SetGpsValid(bool valid) override;
    /// Queries the chart there: stations, features, the marker. A query during another is ignored.
    void SetQueryPosition(const TLatLong& position) override;
    void ShowQueryResult() override { ShowFeatures(); }
    QMenu* GetPopupMenu() override;
    /// A column beside the map.
    QSize sizeHint() const override { return {340, 480}; }

    void ShowFeatures();
    /// The tide or current tables of the stations at the query position, nearest the present time.
    void ShowTides();
    void ShowCurrents();
    void ShowPorts();
    void ShowServices();
    void ShowOptions();

    /// Captions of the listed features, in order.
    QStringList FeatureCaptions() const;
    /// Sorts the port list as a click on the column's heading does: the second click reverses.
    void SortPortsBy(int column);
    TSelvarinPortsModel& Ports() { return ports_; }

    /// A port's waypoint: name, position and the text of its services.
    std::function<void(const QString& name, const TLatLong& position, const QString& services)> OnCreateWaypoint;
    /// "Display Panoramic Photo" at a position.
    std::function<void(const TLatLong& position)> OnShowPanorama;
    /// "Map Information"; the button is enabled while one is set.
    void SetMapInfoHandler(std::function<void()> handler);
    /// The selected port's pilot book, or why there is none.
    void ShowPilotBook();
    /// The PC's time zone, as the tables' times use it.
    static QString FormatGmtOffset(int biasMinutes);

protected:
    /// Draws the pilot book again at the new size of its panel.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void OnOverzoomChanged();
    void OnPresentationChanged();
    void OnDepthUnitsChanged();
    void OnBoundariesChanged();
    void OnLightSectorsChanged();
    void OnSafetyDepthChanged();
    void OnAerialModeChanged();
    void OnAerialBlendChanged();
    void OnShowQueryMarker(const TLatLong& position);
    void OnHideQueryMarker();

private:
    /// A splitter whose upper pane's height is kept in the settings.
    struct TSplitterSetting {
        QSplitter* Splitter;
        const char* Section;
        const char* Value;
        int Default;
    };
    std::array<TSplitterSetting, 4> SplitterSettings() const;
    void UpdateTimeZoneLabel();
    /// After the user confirms that the whole PC changes: the desktop's date and time settings.
    void ChangeTimeZone();
    /// The guide's topic for the page shown.
    int PageHelpContext() const;
    QWidget* MakeFeaturesPage();
    QWidget* MakePortsPage();
    QWidget* MakeServicesPage();
    QWidget* MakeOptionsPage();
    void ApplyLayers();
    void ListFeatures(bool compareNames);
    void ShowFeatureDetails();
    void ResortPorts();
    void FillServicesList();
    void FillPortServices();
    const TCvnSlvPort* SelectedPort() const;
    const TCvnSlvPort* SelectedServicePort() const;
    /// Plots the port while its tab's plot button is down, else clears the plot.
    void PlotPort(const TCvnSlvPort* port, const QToolButton& plotButton);
    void CreateWaypointOf(const TCvnSlvPort* port);
    /// A double click on a port of a page: the map goes to it, and it is plotted.
    void GoToPort(const TCvnSlvPort* port, QToolButton& plotButton);
    using TPortOfPage = const TCvnSlvPort* (TSelvarinDashFrame::*)() const;
    /// A page's plot and waypoint buttons act on the port that `selected` gives.
    void ConnectPortButtons(TPortOfPage selected, QToolButton& plotButton, QToolButton& waypointButton);
    void FollowGps(bool on);
    TLatLong DistanceReference() const;
    void UpdateSafetyDepthDisplay();
    void LoadAerialSettings();
    void FillPopupMenu();
    /// The stations that the reader found, or none without one.
    void ListStations(TCvnSelvarinMap* reader);
    /// Shows the dashboard, expanded, at that page.
    void ShowPage(QWidget* page);
    /// Turns to the tab's tables nearest the present time; nothing when it lists no station.
    void ShowStations(TStationTablesTab& tab);

    TCvnSelvarinMap* reader_ = nullptr;
    TSelvarinPortsModel ports_;
    PortSortMode sortMode_ = PortSortMode::Unsorted;
    double safetyDepth_ = 0;
    /// Overzoom, depth units and presentation as they were read: only what changed here is written back, so that the
    /// dashboard of another chart (the 3D view has one) does not put back what the user changed in this one.
    std::array<int, 3> readOptions_{};
    bool querying_ = false;
    QTabWidget* pages_ = nullptr;
    QWidget* featuresPage_ = nullptr;
    QWidget* portsPage_ = nullptr;
    QWidget* servicesPage_ = nullptr;
    QWidget* optionsPage_ = nullptr;
    TStationTablesTab* tides_ = nullptr;
    TStationTablesTab* currents_ = nullptr;
    QTreeWidget* features_ = nullptr;
    QTreeWidget* featureDetails_ = nullptr;
    QToolButton* featureGps_ = nullptr;
    QTableView* portList_ = nullptr;
    QTreeWidget* portServices_ = nullptr;
    QToolButton* portWaypoint_ = nullptr;
    QToolButton* portPlot_ = nullptr;
    QToolButton* portsGps_ = nullptr;
    QTreeWidget* serviceFilter_ = nullptr;
    QTreeWidget* serviceList_ = nullptr;
    QToolButton* serviceWaypoint_ = nullptr;
    QToolButton* servicePlot_ = nullptr;
    QToolButton* servicesGps_ = nullptr;
    QCheckBox* boundaries_ = nullptr;
    QCheckBox* lightSectors_ = nullptr;
    QCheckBox* infill_ = nullptr;
    QComboBox* overzoom_ = nullptr;
    QComboBox* depthUnits_ = nullptr;
    QComboBox* presentation_ = nullptr;
    QCheckBox* safetyDepthBox_ = nullptr;
    QSpinBox* safetyDepthEdit_ = nullptr;
    QComboBox* direction_ = nullptr;
    QComboBox* aerialMode_ = nullptr;
    QSpinBox* aerialBlend_ = nullptr;
    QListWidget* layers_ = nullptr;
    QMenu* popup_ = nullptr;
    QTabWidget* portPages_ = nullptr;
    /// Between the port list and what is below it, and between the services filter and the ports found; below each,
    /// between the lists and the buttons.
    QSplitter* portsSplitter_ = nullptr;
    QSplitter* portsButtonsSplitter_ = nullptr;
    QSplitter* servicesSplitter_ = nullptr;
    QSplitter* servicesButtonsSplitter_ = nullptr;
    QWidget* pilotPage_ = nullptr;
    QLabel* pilotBook_ = nullptr;
    QLabel* pilotBookNote_ = nullptr;
    QLabel* timeZone_ = nullptr;
    QToolButton* mapInfo_ = nullptr;
    std::function<void()> mapInfoHandler_;
};
