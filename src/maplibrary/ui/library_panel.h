#pragma once

#include <QMenu>

#include "core/library/item_list_model.h"
#include "maplibrary/map_library.h"

class QAbstractItemDelegate;
class QLineEdit;
class QToolBar;
class TLibraryBrowser;
class TSelvarinListView;

/// Lost: the file is gone; Unavailable: it is there, but cannot be used now, as a chart whose card is out.
enum class MapState { Usable, Lost, Unavailable, Unusable };
/// Whether a map whose file is there can be used now; a chart-card copy, for one, only while its card is in. Set
/// where that kind is wired; without it every such map can.
void SetMapAvailability(std::function<bool(const TCvnMapInfo&)> available);
/// Whether the map can be used now: false for a copy of a chart card's chart while its card is out.
bool IsMapAvailable(const TCvnMapInfo& map);
MapState StateOfMap(const TCvnMapInfo& map);
/// Ready: the map can be opened now. Replaced: the user opened another map in its place, and there is nothing to open.
enum class MapReadiness { Ready, Replaced };
/// Makes a map of the library ready to be opened, such as an entry that is downloaded first, together with the other
/// maps selected with it; throws ECancelled when the user declines, and the error when it cannot be made ready. Set
/// where that kind is wired; without it every map is ready as it is.
using TMapPreparation =
    std::function<MapReadiness(TCvnMapInfo& map, const std::vector<TCvnMapInfo*>& selected, QWidget* parent)>;
void SetMapPreparation(TMapPreparation prepare);
MapReadiness PrepareMapForOpening(TCvnMapInfo& map, const std::vector<TCvnMapInfo*>& selected, QWidget* parent);
/// A warning for a map whose file is lost, not available now or cannot be opened; what an entry to download or to buy
/// offers.
QIcon MapStateIcon(const TCvnMapInfo& map);
/// Orders names that begin with a number by that number, and before all others.
int CompareMapNames(const QString& a, const QString& b);

/// Editing: the library's own window, which changes the library; while locked, it changes nothing but for new
/// folders. Picking: a choice of one map, which shows the library read-only and takes one map at a time; its list
/// shows the edition dates, gives no tips, and orders every map by the column alone.
enum class PanelUse { Editing, Picking };

/// The library's folders and maps, with the commands that edit them and the search by name.
class TMapLibraryPanel : public QWidget {
    Q_OBJECT
public:
    TMapLibraryPanel(TMapLibrary& library, QWidget* parent, PanelUse use = PanelUse::Editing);

    TMapLibrary& Library() const { return library_; }
    TLibraryBrowser& Browser() const { return *browser_; }
    QToolBar& ToolBar() const { return *toolBar_; }
    /// Shown in place of the map list for the chart-card folder, with the charts that can be used now.
    TSelvarinListView& ChartList() const { return *chartList_; }
    /// Null unless exactly one is selected.
    TCvnMapInfo* SelectedMap() const;
    /// In list order.
    std::vector<TCvnMapInfo*> SelectedMaps() const;
    /// As a double click on the one map selected.
    void OpenSelectedMap();
    /// While locked, nothing is renamed, moved or deleted, new folders are made under the name that they are given,
    /// and the menus offer only the downloads and updates. Locking drops a name that is being typed. A panel for
    /// picking stays locked, the library's own window starts unlocked.
    void SetLocked(bool locked);
    bool Locked() const { return locked_; }

    /// Offers to write the calibration of a map to a JPR file.
    static inline bool JprWritingEnabled = false;

    /// Sends Garmin maps to the receiver. Once it is set, a folder of such maps offers to send those selected.
    void SetGarminUpload(std::function<void(const std::vector<TCvnMapInfo*>& maps)> upload);
    /// The selected maps that are Garmin maps, in list order.
    std::vector<TCvnMapInfo*> SelectedGarminMaps() const;

signals:
    void MapActivated(TCvnMapInfo& map);
    /// For further items of the selected maps' menu. While `Locked`, only downloads and updates belong in it.
    void FillingMapMenu(QMenu& menu);
    /// For further items of the selected folder's menu. While `Locked`, only downloads and updates belong in it.
    void FillingFolderMenu(QMenu& menu);
    void FilesDropped(const QStringList& files, const QString& folderPath);
    /// A double click on the free part of the tool bar: the chart cards declined in this run are to be offered again.
    void SpacerDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// A choice opens its first top-level folder one level, the library's own window every top-level folder.
    void OpenTopFolders();
    QAction* AddFolderUpTool();
    /// The way up, a new folder, the search by name, the sending of maps to a receiver and the help.
    void AddTools();
    /// What the views allow as the panel is locked or not.
    void ShowLock();
    /// Clicking another column keeps the direction, as a map choice sorts.
    void KeepSortDirection();
    void ConnectBrowser();
    void ConnectChartList();
    void RefreshChartList();
    void ShowUploadTool();
    void ShowFolderMenu(const QPoint& at);
    void ShowMapMenu(const QPoint& at);
    /// The menu as its fillers left it, unless they left nothing in it.
    void ShowFilledMenu(QMenu& menu, const QPoint& at);
    void NewFolder(bool atTopLevel);
    void DeleteFolder();
    void DeleteMaps();
    void WriteJprFiles();
    void CopyNames() const;
    void Search();
    bool SelectMatch(const QString& text, int fromRow);
    bool SelectMatchIn(const std::vector<TFolder*>& folders, const QString& text);

    TMapLibrary& library_;
    const PanelUse use_;
    QToolBar* toolBar_;
    TLibraryBrowser* browser_;
    QLineEdit* searchEdit_ = nullptr;
    QAction* uploadGarmin_ = nullptr;
    std::function<void(const std::vector<TCvnMapInfo*>&)> uploadGarminMaps_;
    QWidget* spacer_ = nullptr;
    TSelvarinListView* chartList_;
    /// The folders of a choice, with check boxes that can be ticked and names that can be typed, and without.
    QAbstractItemDelegate* editableFolders_ = nullptr;
    QAbstractItemDelegate* readOnlyFolders_ = nullptr;
    bool locked_ = false;
    /// While the two lists bring each other's selection into step.
    bool syncing_ = false;
};
