#pragma once

#include "editions/chart_firm_profile.h"
#include "maprecord/map_info.h"

class TSelvarinPelworthLakesDialog;

/// The chart-planning edition: the chart firm's base, lake and marine charts, each kind kept in an index file, and a
/// chooser of them at start and on request.
class TAppProfileSelvarinPW2 : public TChartFirmProfile {
public:
    enum ChartKind { DefaultCharts, BrindmapCharts, OrvelCharts, ChartKindCount };

    /// Reads the lake list from `dataFolder`, or from the edition's data folder when it is empty.
    /// The lakes come from the list compiled into the program, or from the one in `dataFolder` when it is given.
    explicit TAppProfileSelvarinPW2(const QString& dataFolder = {});
    static const QString BuiltInListFolder;

    QString GetProductId() const override { return "SELVARIN-PW2"; }
    QString GetProductName() const override { return "Selvarin Pelworth 2"; }
    QString GetHelpFileName() const override;
    QString GetServiceKey() const override;
    void AddMainMenuItems(QMenuBar& bar) override;
    void AdjustChartDashboard(QWidget& dashboard) const override;
    /// Open Chart. True whether or not the user chose one.
    bool OpenEditionMapAt(const TLatLong& position, int mode) override;
    bool OpenStartMap(const TLatLong& savedPosition) override;
    bool OpenFallbackMap() override;
    TEditionMapChoice FindMapAt(const TLatLong& position) override;
    void AddPlaceFiles(QStringList& files) const override;
    void RefreshChartIndex() override;

    const std::vector<TBrindmapLake>& Lakes() const;
    const std::vector<TCvnMapInfo>& Charts(ChartKind kind) const { return charts_[kind]; }
    static QString IndexFilePath(ChartKind kind);

protected:
    QString SplashBaseName() const override { return "PELWORTHSPLASH"; }
    TText OpenCommandText() const override { return TText{"SELVARIN-PW2-00060", "Open Map..."}; }
    std::vector<TBrindmapLake> FindInstalledLakes() const override;
    TText DoMoreCaption() const override { return TText{"SELVARIN-PW2-90000", "Do More!"}; }
    std::vector<TWebItem> DoMoreItems() const override;
    QStringList MachineInstallationKeys() const override;

private:
    std::unique_ptr<TSelvarinPelworthLakesDialog> MakeChooser(const TLatLong& position, bool lakeTab) const;
    void OpenChosen(const TSelvarinPelworthLakesDialog& chooser);
    void OpenBaseChart(const TCvnMapInfo& chart);
    void IndexChartFolders();

    QString dataFolder_;
    mutable std::optional<std::vector<TBrindmapLake>> lakes_;
    std::array<std::vector<TCvnMapInfo>, ChartKindCount> charts_;
};
