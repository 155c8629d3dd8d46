#pragma once

#include <QPointer>

#include "core/commands.h"
#include "core/library/item_list_model.h"
#include "core/objects/base_line.h"
#include "core/profile/app_profile.h"
#include "core/ui/dialog.h"
#include "libraries/ui/line_explorer.h"
#include "libraries/ui/receiver_transfers.h"

class QMimeData;
class TFinishLineForm;
class TLibraryBrowser;

/// What the windows over the track and the route library share: a tool bar above the browser, whose column widths are
/// remembered, and the folder commands.
class TLineLibraryWindow : public TToolWindow {
    Q_OBJECT
public:
    TLibraryBrowser& Browser() const { return *browser_; }
    /// While a line is being drawn, the list and the tool bar stay as they are, with the commands that the bar shows,
    /// and activating this window gives the focus to `drawing`, the window that names the line.
    void SetLocked(bool locked, TFinishLineForm* drawing = nullptr);
    bool Locked() const { return locked_; }
    /// A folder that another program keeps in step, such as the organiser's "Palm": it takes no sub-folders.
    std::function<bool(const TFolder& folder)> IsKeptFolder;

signals:
    /// Onto a folder, which is now the current one.
    void FilesDropped(const QStringList& paths);

protected:
    struct TKind {
        QString ObjectName;
        QString Title;
        QString FolderMenuName;
        /// Its commands join the tool bar when that is first shown.
        Menu Tools;
        /// Then the tool bar is laid out so (`ArrangeTools`); when empty, the commands follow the window's own tools.
        QStringList ToolOrder;
        std::vector<TItemColumn> Columns;
        TCvnBaseLine& (*LineOf)(TItemId);
    };

    TLineLibraryWindow(TKind kind, TFolderTree& library, TCommandRegistry& commands, QWidget* parent);

    QAction* AddTool(const QString& objectName, const QString& caption, const QIcon& icon, std::function<void()> run);
    /// Details (a switch) and Delete, which act through the two operations below, then Upload to GPS and Download
    /// from GPS, through `transfers`: `selected` gives the lines to go up. The list's own request to delete goes to
    /// Delete too.
    template <class TSelected, class... TItems>
    void AddLineTools(const QString& detailsCaption, const QString& deleteCaption,
                      const TReceiverTransfers<TItems...>& transfers, TSelected selected) {
        AddLineTools(
            detailsCaption, deleteCaption, [&transfers, selected] { transfers.UploadEach(selected()); },
            [&transfers] {
                if (GetAppProfile().GpsEnabled) transfers.BeginDownload();
            });
    }
    /// For the lines selected, whether the first has its explorer shown, and what the receiver takes and gives.
    template <class... TItems>
    void EnableLineTools(std::size_t selected, bool explorerShown, const TReceiverTransfers<TItems...>& transfers) {
        EnableLineTools(selected, explorerShown,
                        transfers.OffersUpload() && (transfers.ExchangesFiles() || selected > 0),
                        GetAppProfile().GpsEnabled && transfers.OffersDownload());
    }
    QAction& DeleteTool() const { return *delete_; }
    virtual void ToggleExplorer() = 0;
    virtual void DeleteSelected() = 0;
    /// Ends the window's own tools.
    void AddFolderTools(const QString& newFolderCaption, int helpContext);
    static QAction* AddItem(QMenu& menu, const QString& objectName, const QString& caption, std::function<void()> run);
    /// Rename, Select All, Hide and Show, as far as the selection allows.
    void AddSelectionItems(QMenu& menu);

    bool IsKept(const TFolder& folder) const { return IsKeptFolder && IsKeptFolder(folder); }
    /// Overrides end by calling this one.
    virtual void UpdateActions();
    virtual void NewFolder() = 0;
    virtual void DeleteFolder() = 0;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    /// Below this window when it fits above the screen's bottom, else above it, then kept on the screen.
    void PlaceBeside(QWidget& explorer) const;
    /// In list order.
    std::vector<TItemId> SelectedIds() const;

private:
    void SetUpBrowser(const QString& folderMenuName);
    void AddLineTools(const QString& detailsCaption, const QString& deleteCaption, std::function<void()> upload,
                      std::function<void()> download);
    void EnableLineTools(std::size_t selected, bool explorerShown, bool canUpload, bool canDownload);
    void RestoreColumns();
    void ShowFolderMenu(const QString& objectName, const QPoint& at);
    void AddHideItem(QMenu& menu, const QString& objectName, const QString& caption, std::vector<TItemId> items,
                     bool hide, bool stays);

    TCommandRegistry& commands_;
    Menu tools_;
    QStringList toolOrder_;
    TCvnBaseLine& (*lineOf_)(TItemId);
    QToolBar* toolBar_;
    TLibraryBrowser* browser_;
    QAction* up_ = nullptr;
    QAction* newFolder_ = nullptr;
    QAction* details_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* upload_ = nullptr;
    QAction* download_ = nullptr;
    bool commandsAdded_ = false;
    bool locked_ = false;
    QPointer<TFinishLineForm> drawing_;
};

/// A library window that keeps one explorer a line: opened or brought up from the list or by others, placed beside
/// the window when it opens, titled with the line's path, gone with the line, and showing the library's picked point.
/// The library's pick is a line and a point index.
template <class Line, class Library, class Explorer>
class TLineExplorerWindow : public TLineLibraryWindow {
public:
    Explorer* ExplorerOf(const Line* line) const { return explorers_.Of(line); }

    /// Each selected line goes up under its name.
    TReceiverTransfers<const QString&, Line&> Transfers;
    /// For when the receiver in use changed.
    void UpdateDeviceButtons() { UpdateActions(); }

protected:
    TLineExplorerWindow(TKind kind, Library& library, TCommandRegistry& commands, QWidget* parent)
        : TLineLibraryWindow(std::move(kind), library, commands, parent), library_(library) {
        library.On(&TFolderTree::ItemRemoving, this, [this](Line& line) { explorers_.Erase(&line, this); });
        for (const auto signal : {&TFolderTree::ItemChanged, &TFolderTree::ItemMoved}) {
            connect(&library, signal, this, [this] { RenameExplorers(); });
        }
        connect(&library, &TFolderTree::FoldersChanged, this, [this] { RenameExplorers(); });
        connect(&library, &Library::OnPointPicked, this, [this] { SelectPickedPoint(); });
    }

    /// Opens the line's one explorer, or brings it up.
    Explorer& PresentExplorer(Line& line) {
        const bool opened = !ExplorerOf(&line);
        if (opened) OpenExplorer(line);
        Explorer& explorer = *ExplorerOf(&line);
        explorer.Present();
        // Once shown, with the size it keeps from its last time.
        if (opened && isVisible()) PlaceBeside(explorer);
        SelectPickedPoint();
        UpdateActions();
        return explorer;
    }

    /// Makes the explorer with `AddExplorer`, then connects what is the window's own.
    virtual void OpenExplorer(Line& line) = 0;

    Explorer& AddExplorer(Line& line, std::unique_ptr<Explorer> made) {
        Explorer& explorer = explorers_.Add(line, std::move(made));
        RenameExplorers();
        connect(&explorer, &TLineExplorer::OnExplorerClose, this, [this, &line] {
            explorers_.Release(line, this);
            if (const std::optional<TPick> picked = library_.Picked()) {
                const auto& [pickedLine, index] = *picked;
                if (pickedLine == &line) library_.Pick({});
            }
            UpdateActions();
        });
        connect(&explorer, &TLineExplorer::OnPointSelected, this, [this, &line](int index) {
            library_.Pick(index < 0 ? std::nullopt : std::optional(TPick{&line, index}));
        });
        return explorer;
    }

    Library& library_;

private:
    using TPick = typename decltype(std::declval<const Library&>().Picked())::value_type;

    void ToggleExplorer() final {
        Line& line = *Library::Typed(SelectedIds()).at(0);
        if (Explorer* explorer = ExplorerOf(&line)) {
            explorer->close();
        } else {
            PresentExplorer(line);
        }
    }

    void RenameExplorers() { explorers_.Rename(library_); }

    void SelectPickedPoint() {
        const std::optional<TPick> picked = library_.Picked();
        if (!picked) return;
        const auto& [line, index] = *picked;
        Explorer* explorer = ExplorerOf(line);
        if (!explorer) return;
        if (const auto run = explorer->Grid().Selection(); !run || run->First != index) {
            explorer->Grid().ShowPicked(index);
        }
    }

    TLineExplorers<Line, Explorer> explorers_;
};
