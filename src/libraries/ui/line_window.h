#pragma once

#include "core/commands.h"
#include "core/library/item_list_model.h"
#include "core/objects/base_line.h"
#include "core/profile/app_profile.h"
#include "core/ui/dialog.h"
#include "libraries/ui/receiver_transfers.h"

class QMimeData;
class TLibraryBrowser;

/// What the windows over the track and the route library share: a tool bar above the browser, whose column widths are
/// remembered, and the folder commands.
class TLineLibraryWindow : public TToolWindow {
    Q_OBJECT
public:
    TLibraryBrowser& Browser() const { return *browser_; }
    /// While a line is being drawn, the list stays as it is.
    void SetLocked(bool locked);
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
};
