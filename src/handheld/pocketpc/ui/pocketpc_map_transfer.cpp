// Maps to and from the handheld and its storage cards.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <exception>
#include <functional>

#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/exchange_page.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "handheld/link/handheld_text.h"
#include "handheld/pocketpc/map_names.h"
#include "handheld/pocketpc/ui/pocketpc_dialogs.h"
#include "handheld/pocketpc/ui/pocketpc_progress.h"
#include "handheld/pocketpc/ui/pocketpc_window.h"
#include "handheld/pocketpc/ui/pocketpc_window_lists.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/export/area_export.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

using namespace PocketPcLists;

namespace {

/// Where a device map row keeps its own map, so that deleting it deletes that map whatever the handheld's list has
/// become meanwhile.
constexpr int MapFolderRole = Qt::UserRole + 1;
// Row keeps the list index under plain Qt::UserRole, so these two roles must stay clear of it.
constexpr int MapFileRole = Qt::UserRole + 2;

// The text of a row is for show; ChosenMaps reads the roles instead. index is the map's position
// in the device's whole list, so within one group the numbers can have gaps.
void DeviceMapRow(QTreeWidget& list, const TCEMapRec& map, int index) {
    QTreeWidgetItem* item = Row(list, {map.FileName, FormatByteSize(map.Size)}, index);
    item->setData(0, MapFolderRole, map.Folder);
    item->setData(0, MapFileRole, map.FileName);
}

/// The chosen maps in list order, each with the folder and file name it was listed with.
std::vector<TCEMapRec> ChosenMaps(const QTreeWidget& list) {
    std::vector<TCEMapRec> maps;
    // Walking the rows keeps list order, which DeleteDeviceMaps turns round. Size and Location
    // stay at their defaults, as deleting needs the folder and file name alone.
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list.topLevelItem(row);
        if (!item->isSelected()) continue;
        maps.push_back(
            {.FileName = item->data(0, MapFileRole).toString(), .Folder = item->data(0, MapFolderRole).toString()});
    }
    return maps;
}

/// Writes the whole map, or the view's selection, in the small tiles of a handheld. Throws ECorvane.
void ExportForHandheld(TCvnMap& view, const QString& path, bool useSelection) {
    if (view.HostAs<TMapScrollBox>()) {
        ExportRasterArea(view, path, {.UseSelection = useSelection, .ForHandheld = true});
    } else {
        // Unlike in TPPCMapUploadDlg::accept, no picture scale is asked for or passed on here.
        ExportVectorArea(view, path, useSelection);
    }
}

}  // namespace

// Rebuilds the list from the folder's files, so what is shown follows the disk. The first column's
// role holds the row index and the second column's the full path, which uploading and deleting
// read back.
void TPocketPCExchangeForm::FillExportedMaps() {
    exportedFiles_->clear();
    const QStringList files = FindFiles(ExportedMapsFolder(), "*.CX4");
    for (int index = 0; index < files.size(); ++index) {
        Row(*exportedFiles_, {BaseNameOf(files[index]), FormatByteSize(QFileInfo(files[index]).size())}, index)
            ->setData(1, Qt::UserRole, files[index]);
    }
    // With no exported map the whole tab disappears; it returns when the list is next filled with
    // a file.
    pages_->setTabVisible(pages_->indexOf(exportedSheet_), !files.isEmpty());
}

// isHidden tells whether the selector itself was hidden, whereas isVisible is also false while its
// page or window is not showing; a choice made on a page that is not in front therefore still
// counts. A hidden selector gives card 0, and so does an empty one, whose index is -1.
int TPocketPCExchangeForm::ChosenCard(const QComboBox& selector) const {
    return selector.isVisible() || !selector.isHidden() ? std::max(0, selector.currentIndex()) : 0;
}

QString TPocketPCExchangeForm::CardFolder(const QComboBox& selector) const {
    return device_ ? device_->GetCardName(ChosenCard(selector)) : QString();
}

// Runs at the end of each map update here and on a change of card selector. Both pages show the
// same maps, each with its own card choice.
void TPocketPCExchangeForm::RefreshDeviceMaps() {
    if (!device_) return;
    for (TMapLists* lists : {mapLists_.get(), exportedLists_.get()}) {
        lists->Main->clear();
        lists->Card->clear();
        // With two cards and the second selected, card is 1 and only maps located at X1 or x1 join
        // the card list; with one card, every map outside main memory does.
        const bool choosing = device_->CardCount() > 1;
        const int card = ChosenCard(*lists->Cards);
        // index counts every map of the device, shown or not, so the number stored in a row still
        // points into Maps().
        for (int index = 0; const TCEMapRec& map : device_->Maps()) {
            if (map.Location == "MM") {
                DeviceMapRow(*lists->Main, map, index);
            } else if (!choosing || map.Location.compare(QString("X%1").arg(card), Qt::CaseInsensitive) == 0) {
                DeviceMapRow(*lists->Card, map, index);
            }
            ++index;
        }
        // Closes the bracket that the titles below open before the size.
        const QString free = " " + Translate("F0307170", "Free") + ")";
        lists->MainGroup->setTitle(Translate("F0307150", "PDA Main Memory") + " (" +
                                   FormatByteSize(device_->GetFreeSpace()) + free);
        lists->CardGroup->setTitle(Translate("F0307160", "PDA Memory Card") + " (" +
                                   FormatByteSize(device_->GetCardFreeSpace(choosing ? card : 0)) + free);
    }
    RefreshButtons();
}

// Each chosen map goes through a file on the PC: a fresh view opens it, exports it whole, and the
// file is sent and then removed. Vector maps and records without a file name are passed over
// without a message.
void TPocketPCExchangeForm::UploadLibraryMaps(bool toCard) {
    if (!device_ || !mapBrowser_ || !maps_.MakeView) return;
    const THourglass hourglass;
    QStringList failed;
    const QString card = CardFolder(*mapLists_->Cards);
    {
        // A map that fails (an export error, a full handheld) ends the run; the lists then show what did arrive,
        // before any message is shown.
        const TDeviceUpdate update(*device_, {DeviceList::Maps}, [this] { RefreshDeviceMaps(); });
        for (const TCvnMapInfo* record : TItemTree<TCvnMapInfo>::Typed(mapBrowser_->SelectedIds())) {
            if (record->IsVectorMap || record->FileName.isEmpty()) continue;
            // Cards and main memory go through different cleaning functions. If nothing is left of
            // the name, the file is called Map.
            const QString name = toCard ? CleanMapFileName31(record->Name) : CleanMapFileName(record->Name);
            const QString local = PcExchangeFolder() + (name.isEmpty() ? "Map" : name) + ".CX4";
            {
                std::unique_ptr<TCvnMap> view = maps_.MakeView();
                view->OpenMapRecord(*record);
                ExportForHandheld(*view, local, false);
            }
            // A refused upload is noted and the run goes on, whereas an exception leaves the loop.
            const bool sent = toCard ? device_->UploadMapToCard(card, local) : device_->UploadMap(local);
            QFile::remove(local);
            if (!sent) failed << record->Name;
        }
    }
    ReportFailures(failed);
}

void TPocketPCExchangeForm::UploadExportedMaps(bool toCard) {
    if (!device_) return;
    const THourglass hourglass;
    QStringList failed;
    const QString card = CardFolder(*exportedLists_->Cards);
    {
        // The refresh rebuilds the device lists and not exportedFiles_, so the items walked here
        // stay valid.
        const TDeviceUpdate update(*device_, {DeviceList::Maps}, [this] { RefreshDeviceMaps(); });
        for (const QTreeWidgetItem* item : exportedFiles_->selectedItems()) {
            const QString file = item->data(1, Qt::UserRole).toString();
            if (!(toCard ? device_->UploadMapToCard(card, file) : device_->UploadMap(file))) failed << item->text(0);
        }
    }
    ReportFailures(failed);
}

void TPocketPCExchangeForm::DeleteDeviceMaps(bool onCard, bool exportedPage) {
    if (!device_) return;
    TMapLists& lists = exportedPage ? *exportedLists_ : *mapLists_;
    if (ShowMessageBox(onCard ? Translate("PocketPc.DeleteCardMaps", "Delete selected PDA maps from memory card?")
                              : Translate("PocketPc.DeleteRamMaps", "Delete selected PDA maps from main memory?"),
                       MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    QStringList failed;
    // Copied out before the update starts, because its end clears the lists and deletes their
    // rows.
    const std::vector<TCEMapRec> chosen = ChosenMaps(onCard ? *lists.Card : *lists.Main);
    {
        const TDeviceUpdate update(*device_, {DeviceList::Maps}, [this] { RefreshDeviceMaps(); });
        for (auto map = chosen.rbegin(); map != chosen.rend(); ++map) {
            if (!device_->DeleteMap(map->Folder, map->FileName)) failed << map->FileName;
        }
    }
    ReportFailures(failed);
}

void TPocketPCExchangeForm::DeleteExportedMaps() {
    const auto selected = exportedFiles_->selectedItems();
    if (selected.isEmpty()) return;
    if (ShowMessageBox(selected.size() == 1 ? Translate("PocketPc.DeleteExported", "Delete The Selected Map?")
                                            : Translate("PocketPc.DeleteExportedMany", "Delete Selected Maps?"),
                       MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    // The rows must outlive this loop, since each holds its file's path; FillExportedMaps deletes
    // them. A file that could not be removed simply appears again.
    for (const QTreeWidgetItem* item : selected) QFile::remove(item->data(1, Qt::UserRole).toString());
    FillExportedMaps();
}
