#pragma once

#include <map>

#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/track_explorer.h"
#include "libraries/ui/line_window.h"

Q_MOC_INCLUDE(<QMenu>)

/// The window over the track library, and the keeper of the explorers.
class TGPSTrackForm : public TLineExplorerWindow<TCvn3Track, TTrackLibrary, TTrackExplorer> {
    Q_OBJECT
public:
    /// The commands of `Menu::TracksWindow` join the tool bar when it is first shown.
    TGPSTrackForm(TTrackLibrary& library, TCommandRegistry& commands, QWidget* parent);
    ~TGPSTrackForm() override;

    /// In list order.
    std::vector<TCvn3Track*> SelectedTracks() const;
    void SelectTrack(TCvn3Track& track);

    /// Opens the track's one explorer, or brings it up.
    TTrackExplorer& ShowTrackExplorer(TCvn3Track& track) { return PresentExplorer(track); }

    TTrackServices Services;
    /// Tracks dropped onto a kept folder stay where they are; the first of them is handed over here instead.
    std::function<void(TCvn3Track& track)> CopyIntoKeptFolder;

signals:
    /// The list's menu is about to open; append items as children of `menu`.
    void FillingTrackMenu(QMenu& menu);
    /// Before it is shown: the time to add tools to it.
    void ExplorerOpened(TTrackExplorer& explorer);
    /// The user wants to see the position on the map.
    void OnShowTrackPoint(const TLatLong& position);

protected:
    void UpdateActions() override;
    void NewFolder() override;
    void DeleteFolder() override;
    void DeleteSelected() override;
    /// With the track services that its tools use.
    void OpenExplorer(TCvn3Track& track) override;

private:
    void BuildToolBar();
    void SetUpBrowser();
    void ShowTrackMenu(const QPoint& at);
    /// A click in the "Visible" cell shows or hides the row's track, one in the "Active" cell makes it the active one.
    void ClickCell(const QModelIndex& cell);

    void RenameTrack(TCvn3Track& track, const QString& name);
    void MoveTracks(const std::vector<TCvn3Track*>& tracks, TFolder& target);

    QAction* newTrack_ = nullptr;
};
