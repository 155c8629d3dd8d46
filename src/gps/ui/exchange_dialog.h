#pragma once

#include <QSet>

#include <memory>

#include "core/library/folder_tree.h"
#include "core/ui/dialog.h"
#include "core/ui/progress_form.h"
#include "gps/devices/device.h"
#include "libraries/libraries.h"

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TLibraryBrowser;

/// The records of one kind on the device's side, in the folders of their groups. Names may repeat.
template <class Record>
class TRecordTree : public TItemTree<Record> {
public:
    TRecordTree() : TItemTree<Record>(&Record::Name, [](Record& record, const QString& name) { record.Name = name; }) {}
};

using TDeviceWaypoints = TRecordTree<TCvnExchangeWaypoint>;
using TDeviceRoutes = TRecordTree<TCvnExchangeRoute>;
using TDeviceTracks = TRecordTree<TCvnExchangeTrack>;

enum class ExchangePage { Waypoints, Routes, Tracks };

/// A file side that lives on an online service, which picks, names and shares its files. `FileName` is the name of
/// the file there, empty until one is chosen.
class TOnlineFileDevice : public TCvnDevice {
public:
    QString Description;
    /// Sharing sends the file with a comment to a social network and allows no other file.
    bool ShareMode = false;

    /// Lets the user choose a file of the service and reads it into `Data`; false when none was chosen.
    virtual bool ChooseFile(QWidget* parent) = 0;
    /// Asks for a new name and description. False when the user cancelled.
    virtual bool ChooseNewName(QWidget* parent) = 0;
    /// Asks for the comment of a share; false when the user cancelled.
    virtual bool AskShareComment(QWidget* parent) = 0;
    /// What the success of a save says.
    virtual QString SavedText() const = 0;
    /// The host of the service, for the status line.
    virtual QString HostName() const = 0;

    bool IsFile() const override { return true; }
};

/// The user's libraries on one side and a device or file on the other, with buttons that copy between them. A route
/// point on the device's side keeps its own place; its name ties it to the waypoint of that name only while that lies
/// within `RouteLinkDistance` of it.
class TCvn4ExchangeDlg : public TDialog {
    Q_OBJECT
public:
    TCvn4ExchangeDlg(const TLibraries& libraries, QWidget* parent);
    ~TCvn4ExchangeDlg() override;

    /// Takes the device over, and lays the window out for what it can do.
    void SetDevice(std::unique_ptr<TCvnDevice> device);
    TCvnDevice& Device() const { return *device_; }
    void StartPage(ExchangePage page);
    /// Reads the device unless `read` is false, and shows the window. Gives whether it ended with OK.
    bool Execute(bool read = true);

    /// Makes the device for a file that the user opens or saves as; it need not be of the current device's kind.
    /// Without it a file is read and written by the current device.
    std::function<std::unique_ptr<TCvnDevice>(const QString& path)> DeviceForFile;

    // What the buttons do, for the current selection or for every row, in list order.

    void CopyToDevice(ExchangePage page, bool all);
    void CopyToLibrary(ExchangePage page, bool all);
    void DeleteDeviceItems(ExchangePage page);
    /// Asks for a file when the side holds no unsaved changes, or the user lets them go.
    bool Open();
    /// A file that does not exist yet gives an empty side. Throws when the file cannot be read.
    void LoadFile(const QString& path);
    /// Gives whether the device now holds every change.
    bool Save();
    bool SaveAs();
    /// Whether the side may be given up: nothing unsaved, or saved, or the user lets it go.
    bool ConfirmSave();
    bool IsModified() const { return modified_; }

    TLibraryBrowser& LibrarySide(ExchangePage page) const { return *PageOf(page).Library; }
    TLibraryBrowser& DeviceSide(ExchangePage page) const { return *PageOf(page).Device; }
    /// What the device's side holds now, as it would be written.
    TExchangeData DeviceData() const;

    /// Every way of closing asks first.
    void reject() override;

private:
    struct TPage {
        QWidget* Tab = nullptr;
        TLibraryBrowser* Library = nullptr;
        TLibraryBrowser* Device = nullptr;
        /// The file or device; for an online file the service's host, beside a second panel with the file's name.
        QLabel* Status = nullptr;
        QLabel* StatusFile = nullptr;
        std::vector<QPushButton*> ToDevice;
        std::vector<QPushButton*> ToLibrary;
        QPushButton* DeleteOnDevice = nullptr;
        QPushButton* DeleteInLibrary = nullptr;
    };

    TPage BuildPage(ExchangePage page, TFolderTree& library, TFolderTree& device);
    QWidget* BuildCopyButtons(ExchangePage page, TPage& built);
    void SetUpDeviceBrowser(ExchangePage page, TLibraryBrowser& browser);
    void SetUpLibraryBrowser(ExchangePage page, TLibraryBrowser& browser);
    void ShowItemMenu(TLibraryBrowser& browser, const QPoint& at, const std::function<void()>& remove);
    const TPage& PageOf(ExchangePage page) const { return pages_[static_cast<int>(page)]; }
    TFolderTree& DeviceTree(ExchangePage page);
    TFolderTree& LibraryTree(ExchangePage page) const;
    void FillDeviceSide();
    void Clear();
    /// Gives whether to go on.
    bool CopyWaypointToDevice(const TCvnBaseWaypoint& waypoint, const QSet<QString>& routePointNames);
    bool CopyRouteToDevice(const TCvnBaseRoute& route);
    bool CopyTrackToDevice(const TCvnBaseTrack& track);
    bool CopyWaypointToLibrary(const TCvnExchangeWaypoint& record, std::vector<TCvnExchangeWaypoint>& copied);
    bool CopyRouteToLibrary(const TCvnExchangeRoute& record);
    bool CopyTrackToLibrary(const TCvnExchangeTrack& record);
    TCvnExchangeRoute NamePointsAfterWaypoints(TCvnExchangeRoute route) const;
    TCvnExchangeWaypoint* FindDeviceWaypointByName(const QString& name) const;
    TCvnExchangeWaypoint* FindDeviceWaypointNear(const TLatLong& location) const;
    /// The names that the points of the device's routes carry, case-folded.
    QSet<QString> DeviceRoutePointNames() const;
    /// Gives whether it was written. The path is a copy, since the device that holds it may be replaced.
    bool WriteTo(QString path, bool becomeFile);
    void DeleteLibraryItems(ExchangePage page);
    void DeleteLibraryFolder(ExchangePage page);
    void NewLibraryFolder(ExchangePage page);
    /// Throws when the library's rules keep the folder as it is, as a handheld's folder is kept.
    void CheckFolderChange(ExchangePage page, const TFolder& folder) const;
    void SetModified(bool modified);
    TOnlineFileDevice* OnlineDevice() const;
    bool OpenOnline(TOnlineFileDevice& online);
    bool SaveOnline(TOnlineFileDevice& online, bool share);
    bool SaveAsOnline(TOnlineFileDevice& online);
    void UpdateButtons();
    void UpdateCaptions();
    /// Shows the online file's description, which the user may change and Save sends.
    void ShowDescription();

    const TLibraries libraries_;
    std::unique_ptr<TCvnDevice> device_;
    /// The window of a transfer whose device counts its steps; only while one runs.
    std::unique_ptr<TProgressForm> progress_;
    TDeviceWaypoints waypoints_;
    TDeviceRoutes routes_;
    TDeviceTracks tracks_;
    std::array<TPage, 3> pages_;
    QTabWidget* tabs_;
    QPushButton* open_;
    QPushButton* save_;
    QPushButton* saveAs_;
    QPushButton* share_;
    QLabel* descriptionLabel_;
    QPlainTextEdit* descriptionMemo_;
    bool modified_ = false;
    /// The file holds points that the side leaves out, for they have no possible position: saved over, it would lose
    /// them, so Save asks for another file.
    bool keepsFile_ = false;
    /// The libraries' current folders, which browsing moves and closing puts back.
    std::array<QString, 3> previousFolders_;
};
