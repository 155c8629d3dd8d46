#pragma once

#include "editions/chart_firm_profile.h"

/// The lake chart viewer: lake charts of the chart firm's cards, and a finder of the lakes whose charts are installed.
class TAppProfileBrindmap : public TChartFirmProfile {
public:
    /// Reads the lake lists from `dataFolder`, or from the edition's data folder when it is empty.
    explicit TAppProfileBrindmap(const QString& dataFolder = {});

    QString GetProductId() const override { return "SEL-BRX"; }
    QString GetProductName() const override { return "Selvarin Brindmap Explorer"; }
    QString GetApplicationTitle() const override { return "Brindmap Explorer"; }
    QString GetHelpFileName() const override;
    QString GetServiceKey() const override;
    void AddMainMenuItems(QMenuBar& bar) override;
    void AdjustChartDashboard(QWidget& dashboard) const override;
    /// Find Lake. True whether or not the user chose one.
    bool OpenEditionMapAt(const TLatLong& position, int mode) override;
    TEditionMapChoice FindMapAt(const TLatLong& position) override { return {FindNearestChartFile(position), false}; }
    bool LayerInitiallyOn(int layer) const override { return layer != HiddenLayer; }

    const std::vector<TBrindmapLake>& Catalogue() const {
        EnsureLists();
        return catalogue_;
    }

protected:
    QString SplashBaseName() const override { return "CVN_BM_SPLASH"; }
    TText OpenCommandText() const override { return TText{"INS01020", "Find Lake ..."}; }
    std::vector<TBrindmapLake> FindInstalledLakes() const override;
    TText DoMoreCaption() const override { return TText{"Brindmap00010", "Do More!"}; }
    std::vector<TWebItem> DoMoreItems() const override;

private:
    /// The chart-card layer that a lake chart starts without.
    static constexpr int HiddenLayer = 16;

    void LoadLists(const QString& folder) const;
    void EnsureLists() const;

    mutable bool loaded_ = false;
    mutable std::vector<TBrindmapHighDef> highDef_;
    mutable std::vector<TBrindmapHighDef> highDef2009_;
    mutable std::vector<TBrindmapLake> catalogue_;
};

/// Where the editions keep their lake lists.
QString EditionDataFolder();
