#pragma once

#include <QPointer>

#include <optional>

#include "core/profile/app_profile.h"
#include "editions/lake_catalogue.h"

class QMenu;
class QMenuBar;

/// What the two editions made for the chart firm share: chart cards and lakes, no GPS, a reduced interface, the chart
/// notice at start and a "Do More!" menu.
class TChartFirmProfile : public TAppProfile {
public:
    TChartFirmProfile();

    QString GetApplicationTitle() const override { return GetProductName(); }
    QColor ThemeColour() const override { return Qt::black; }
    bool LoadChartCardsWithLibrary() const override { return true; }
    bool PresetChartCardScan() const override { return true; }
    bool ReportChartsNotImported() const override { return false; }
    bool AskDataPackSource() override { return false; }
    bool ConfirmStart() override;
    QString GetAboutText() const override;
    bool SameId(std::uint32_t mapIdA, std::uint32_t mapIdB, std::uint32_t fileIdA,
                std::uint32_t fileIdB) const override;
    QString FindNearestChartFile(const TLatLong& position) override;
    void RunInstallationHook() override;
    void OnApplicationActivate() override;
    void AddToolbarButtons(QToolBar& bar) override;
    QMenu* GetEditionMenuItem(QWidget& parent) override;

protected:
    /// A web page of the "Do More!" menu. Its address is a text of the edition's tables, so that each language can
    /// have its own page, where that page is known; the setting of its object name in "Addresses" takes its place
    /// where an installation wrote one. An item without a web address (none, or a text such as "none" where the
    /// firm's table gives no page) tells the user so and sends nothing.
    struct TWebItem {
        const char* ObjectName;
        TText Caption;
        TText Address;
        /// The item is offered only where the program has no link of its own to Google Earth.
        bool OnlyWithoutEarthLink = false;
    };

    /// Opens the edition's chooser at the map centre, as its menu item and tool button do.
    void OpenAtViewCentre();
    /// Puts the edition's open command into the places menu, before its place names, as the item `objectName`.
    void AddOpenMenuItem(QMenuBar& bar, const char* objectName);
    /// The caption and hint of the edition's menu item and tool button.
    virtual TText OpenCommandText() const = 0;
    virtual std::vector<TBrindmapLake> FindInstalledLakes() const = 0;
    virtual TText DoMoreCaption() const = 0;
    virtual std::vector<TWebItem> DoMoreItems() const = 0;
    /// Keys of the machine-wide settings whose "Installation" section names more files to take in.
    virtual QStringList MachineInstallationKeys() const;

    std::vector<TBrindmapLake> installedLakes_;

private:
    void InstallFromPath(const QString& path) const;

    QPointer<QMenu> doMore_;
    bool activating_ = false;
};

/// Puts an item before each item of the top menu `topCaption` that is captioned `subCaption`, or first in that menu
/// when `subCaption` is empty. Captions compare without case, "&" and a closing "...".
void InsertMenuItemBefore(QMenuBar& bar, const QString& topCaption, QAction* item, const QString& subCaption);
/// The item of that caption in the last top menu of that caption; null when there is none.
QAction* FindSubMenuItem(QMenuBar& bar, const QString& topCaption, const QString& subCaption);

/// Hides the parts of a dashboard of these object names, and a tab page's tab with it.
void HideDashboardParts(QWidget& dashboard, std::initializer_list<const char*> objectNames);
