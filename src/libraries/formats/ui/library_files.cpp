#include "libraries/formats/ui/library_files.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

#include <tuple>

#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "core/ui/sound.h"
#include "libraries/formats/import_records.h"
#include "libraries/formats/ui/field_dialogs.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

using Use = TDataFormats::Use;

/// Asks whether all waypoints are exported or only the selected ones.
class TWPFldrSelDlg : public TDialog {
public:
    TWPFldrSelDlg(QWidget* parent, const QString& question)
        : TDialog(parent, "WPFldrSelDlg", ExportTitleOf(DataKind::Waypoints), QDialogButtonBox::Cancel) {
        Body()->addWidget(Make<QLabel>(this, "QuestionLabel", question));
        AddAnswer("AllButton", Translate("Formats.All", "&All"), false)->setDefault(true);
        AddAnswer("SelectedButton", Translate("Formats.Selected", "&Selected"), true);
    }

    bool OnlySelected = false;

protected:
    /// The question's sound says that an answer is wanted.
    void showEvent(QShowEvent* event) override {
        PlayTone(AlertTone::Notice);
        TDialog::showEvent(event);
    }

private:
    QPushButton* AddAnswer(const QString& objectName, const QString& caption, bool onlySelected) {
        QPushButton* button = Buttons()->addButton(caption, QDialogButtonBox::AcceptRole);
        button->setObjectName(objectName);
        connect(button, &QPushButton::clicked, this, [this, onlySelected] { OnlySelected = onlySelected; });
        return button;
    }
};

bool AskOnlySelected(QWidget* owner, bool currentFolderOnly) {
    TWPFldrSelDlg dialog(
        owner, currentFolderOnly
                   ? Translate("G06791", "Export all waypoints in current folder, or only selected waypoints?")
                   : Translate("Formats.Scope",
                               "Export all waypoints in current and sub-folders, or only selected waypoints?"));
    if (!dialog.Execute()) throw ECancelled();
    return dialog.OnlySelected;
}

/// A waypoint may be kept and the import go on; a route or track is replaced, or the import ends.
bool AskToReplace(DataKind kind, const QString& name) {
    if (kind == DataKind::Routes) return Confirm(name + Translate("G01920", " already exists. Replace it?"));
    if (kind == DataKind::Tracks) {
        return Confirm(
            name + Translate("G05165", ": Track already exists in destination folder.\r\nOverwrite existing track?"));
    }
    const auto answer =
        ShowMessageBox(name + Translate("G02100", ": a waypoint with this name already exists.\nReplace?"),
                       MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) throw ECancelled();
    return answer == QMessageBox::Yes;
}

/// A plotter's marker of a name that the folder has, at another place.
bool AskToReplaceMarker(DataKind kind, const QString& name) {
    if (kind != DataKind::Waypoints) return AskToReplace(kind, name);
    const auto answer =
        ShowMessageBox(name + Translate("G02030", ": Waypoint already exists!") + "\n\n" +
                           Translate("G02032", "Replace existing waypoint?"),
                       MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) throw ECancelled();
    return answer == QMessageBox::Yes;
}

QString FilterOf(const QString& title, const QStringList& extensions) {
    return title + " (*" + extensions.join(" *").toLower() + ')';
}

QStringList ImportFilters(const std::vector<const TDataFormat*>& formats) {
    QStringList filters;
    QStringList all;
    for (const TDataFormat* format : formats) {
        if (!format->Extensions.isEmpty()) filters << FilterOf(format->Title, format->Extensions);
        all << format->Extensions;
    }
    all.removeDuplicates();
    filters.prepend(FilterOf(Translate("Formats.Known", "All Supported Files"), all));
    return filters << Translate("Formats.AllFiles", "All Files") + " (*)";
}

DataKind KindOfLines(const TDataSelection& lines) {
    return lines.Routes.empty() ? DataKind::Tracks : DataKind::Routes;
}

struct TSingleLine {
    QString Name;
    QString Path;
    TDataSelection Selection;
};

std::vector<TSingleLine> SingleLines(const TLibraries& libraries, const TDataSelection& lines) {
    std::vector<TSingleLine> singles;
    for (TCvnRoute* route : lines.Routes)
        singles.push_back({route->Name, libraries.Routes.PathOf(route), {.Routes = {route}}});
    for (TCvn3Track* track : lines.Tracks)
        singles.push_back({track->Name, libraries.Tracks.PathOf(track), {.Tracks = {track}}});
    return singles;
}

std::vector<const TFolder*> LaterTopFolders(const TFolderTree& tree, const TFolder& folder) {
    std::vector<const TFolder*> later;
    bool past = false;
    for (const auto& top : tree.TopFolders()) {
        if (past) later.push_back(top.get());
        past |= top.get() == &folder;
    }
    return later;
}

/// The first of them.
DataKind PageOf(DataKinds kinds) {
    for (const DataKind kind : {DataKind::Waypoints, DataKind::Routes, DataKind::Tracks}) {
        if (kinds.testFlag(kind)) return kind;
    }
    return DataKind::Waypoints;
}

/// Null unless the file has a reader and it offers an exchange; a file that has none is reported by the reading.
const TDataFormat* ExchangingFormat(const TDataFormats& formats, const TReadRequest& request) {
    try {
        const TDataFormat& format = formats.ReaderOf(request);
        const bool offered = format.ImportExchange && (request.Wanted & ~format.ImportExchangeFor) == DataKinds();
        return offered ? &format : nullptr;
    } catch (const ECancelled&) {
        throw;
    } catch (const ECorvane&) {
        return nullptr;
    }
}

void RunExchange(const std::function<void(const TExchangeRequest&)>& exchange, const TExchangeRequest& request) {
    NamingFileOnError(request.Path, [&] { exchange(request); });
}

QString ItemsText(const TImportedItems& items) {
    if (items.Kind == DataKind::Waypoints) {
        return items.Count == 1
                   ? Format(Translate("Formats.OneWaypointInto", "1 waypoint into %s"), items.Folder)
                   : Format(Translate("Formats.WaypointsInto", "%d waypoints into %s"), items.Count, items.Folder);
    }
    if (items.Kind == DataKind::Routes) {
        return items.Count == 1
                   ? Format(Translate("Formats.OneRouteInto", "1 route into %s"), items.Folder)
                   : Format(Translate("Formats.RoutesInto", "%d routes into %s"), items.Count, items.Folder);
    }
    return items.Count == 1 ? Format(Translate("Formats.OneTrackInto", "1 track into %s"), items.Folder)
                            : Format(Translate("Formats.TracksInto", "%d tracks into %s"), items.Count, items.Folder);
}

/// The waypoints and points that the reading left out for their impossible positions; the first few by name.
QStringList LeftOutText(const TExchangeData& data) {
    constexpr qsizetype NamedWaypoints = 3;
    QStringList lines;
    if (const qsizetype count = data.ImpossibleWaypoints.size(); count > 0) {
        QStringList names;
        for (const QString& name : data.ImpossibleWaypoints.first(std::min(count, NamedWaypoints)))
            names << (name.isEmpty() ? "?" : name);
        if (count > NamedWaypoints) names << "...";
        lines << (count == 1 ? Format(Translate("Formats.OneWaypointLeftOut",
                                                "1 waypoint left out, its position is impossible: %s"),
                                      names.join(", "))
                             : Format(Translate("Formats.WaypointsLeftOut",
                                                "%d waypoints left out, their positions are impossible: %s"),
                                      static_cast<int>(count), names.join(", ")));
    }
    if (data.ImpossiblePoints > 0) {
        lines << Format(
            Translate("Formats.PointsLeftOut", "Route and track points left out, their positions are impossible: %d"),
            data.ImpossiblePoints);
    }
    return lines;
}

/// A closed dialog leaves its picture on the screen until the windows under it paint again, which they cannot while
/// long work holds the event loop. The window system tells them a moment after the dialog has gone.
void PaintUncoveredWindows() {
    constexpr auto OnlyWindowEvents =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    const QDeadlineTimer moment(std::chrono::milliseconds(50));
    do {
        QCoreApplication::processEvents(OnlyWindowEvents);
        QThread::msleep(1);
    } while (!moment.hasExpired());
}

/// Shows how far an import has come, once its questions are answered, when it is long enough to be watched.
class TImportProgressWindow {
public:
    TImportProgressWindow(QWidget* owner, const QString& path) : owner_(owner), path_(path) {}
    TImportProgressWindow(const TImportProgressWindow&) = delete;
    TImportProgressWindow& operator=(const TImportProgressWindow&) = delete;
    /// A window that went with its owner meanwhile is not deleted again.
    ~TImportProgressWindow() {
        if (!watched_) std::ignore = form_.release();
    }

    void Show(std::size_t done, std::size_t all) {
        // Fewer are in before the window could be read.
        constexpr std::size_t WatchedSteps = 2000;
        if (!form_) {
            if (all < WatchedSteps) return;
            form_ = std::make_unique<TProgressForm>(owner_ ? owner_->window() : nullptr);
            watched_ = form_.get();
            form_->SetHeading(QFileInfo(path_).fileName());
            form_->SetMax(static_cast<int>(all));
            form_->show();
        }
        if (watched_) form_->SetPosition(static_cast<int>(done));
    }

private:
    QPointer<QWidget> owner_;
    QString path_;
    std::unique_ptr<TProgressForm> form_;
    QPointer<TProgressForm> watched_;
};

}  // namespace

void ShowImportReport(QWidget* owner, const QStringList& lines) {
    // It stands over a window and goes with it; without one there is nobody to tell.
    QWidget* window = owner ? owner->window() : QApplication::activeWindow();
    if (!window) return;
    auto* box = new QMessageBox(QMessageBox::Information, Translate("Formats.ImportTitle", "Import"), lines.join('\n'),
                                QMessageBox::Ok, window);
    box->setObjectName("ImportReport");
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void TLibraryFiles::ChooseAndImport(QWidget* owner, DataKinds kinds) {
    // The waypoints and tracks windows name their own dialogs.
    const QString title = kinds == DataKinds(DataKind::Waypoints) ? Translate("F0010240", "Load Waypoints")
                          : kinds == DataKinds(DataKind::Tracks)  ? Translate("G05010", "Import Track File")
                                                                  : Translate("F0300050", "Import");
    const QStringList paths =
        ChooseFilesToOpen(owner, {title, ImportFilters(formats_.For(Use::Reading, kinds)), lastFolder_});
    if (paths.isEmpty()) return;
    lastFolder_ = FolderOf(paths[0]);
    PaintUncoveredWindows();
    Import(owner, paths, kinds, Via::Exchange);
}

void TLibraryFiles::Import(QWidget* owner, const QStringList& paths, DataKinds kinds, Via via) {
    QStringList report;
    for (const QString& path : paths) {
        try {
            const TFileImport imported = ImportFile({path, kinds, owner}, via);
            if (imported.Items.empty() && imported.LeftOut.isEmpty()) continue;
            report << Format(Translate("Formats.ImportedFrom", "From %s:"), QFileInfo(path).fileName());
            for (const TImportedItems& items : imported.Items) report << "    " + ItemsText(items);
            for (const QString& line : imported.LeftOut) report << "    " + line;
        } catch (const ECancelled&) {
            break;
        } catch (const ECorvane& error) {
            ShowErrorBox(error.Message());
        }
    }
    if (!report.isEmpty()) ShowImportReport(owner, report);
}

TLibraryFiles::TFileImport TLibraryFiles::ImportFile(const TReadRequest& request, Via via) {
    if (const TDataFormat* format = via == Via::Exchange ? ExchangingFormat(formats_, request) : nullptr) {
        RunExchange(format->ImportExchange, {libraries_, request.Path, PageOf(request.Wanted), false, request.Owner});
        return {};
    }
    // A large file takes a while to read. A reader that asks the user shows the arrow while it does.
    TExchangeData data = [&] {
        const THourglass reading;
        return formats_.Read(request);
    }();
    const QStringList leftOut = LeftOutText(data);
    if (data.IsEmpty()) {
        const QString empty = Format(Translate("Formats.Empty", "%s holds nothing to import."), request.Path);
        throw EBadData((QStringList{empty} + leftOut).join('\n'));
    }
    const QString readError = data.ReadError;
    std::vector<TImportedItems> imported;
    {
        std::optional<THourglass> hourglass;
        if (data.OnClash != NameClash::AskToReplace && data.OnClash != NameClash::AskUnlessSame) hourglass.emplace();
        const bool markers = data.OnClash == NameClash::AskUnlessSame;
        TImportProgressWindow progress(request.Owner, request.Path);
        imported = ImportRecords(libraries_, std::move(data), markers ? AskToReplaceMarker : AskToReplace,
                                 [&progress](std::size_t done, std::size_t all) { progress.Show(done, all); });
    }
    // The progress window and the hourglass are gone before the message, which they would cover.
    if (!readError.isEmpty()) ShowErrorBox(request.Path + ": " + readError);
    return {std::move(imported), leftOut};
}

TLibraryFiles::TTarget TLibraryFiles::ChooseTarget(QWidget* owner, DataKind kind, const QString& name,
                                                   const TDataFormat* offered, const QString& title) {
    const auto formats = formats_.For(Use::Writing, kind);
    const QString kindTitle = kind == DataKind::Tracks ? Translate("G05020", "Export Track File") : ExportTitleOf(kind);
    TFileRequest request{.Title = title.isEmpty() ? kindTitle : title,
                         .Start = lastFolder_ + QString(name).replace('/', '-')};
    for (const TDataFormat* format : formats) {
        if (format == offered) request.FilterIndex = request.Filters.size();
        request.Filters << FilterOf(format->Title, format->Extensions);
    }
    // What follows a dot in the name is not meant as its extension. Waypoints go out as a whole and are offered
    // under a name of their own.
    if (kind == DataKind::Waypoints || name.contains('.'))
        request.Start += formats.at(request.FilterIndex)->Extensions[0].toLower();
    // The question about replacing names the files that the format of the name writes beside it too.
    request.AlsoWrites = [this, kind](const QString& path) {
        try {
            const TDataFormat& format = formats_.WriterOf(path, kind);
            return format.AlsoWrites ? format.AlsoWrites(path) : QStringList();
        } catch (const ECorvane&) {
            return QStringList();
        }
    };
    request.Replaces = [this, kind](const QString& path) {
        try {
            return !formats_.WriterOf(path, kind).ExportAddsToFile;
        } catch (const ECorvane&) {
            return true;
        }
    };
    const auto chosen = ChooseFileToSave(owner, request);
    if (!chosen) throw ECancelled();
    lastFolder_ = FolderOf(chosen->Path);
    return {chosen->Path, formats_.WriterOf(chosen->Path, kind, formats.at(chosen->FilterIndex))};
}

void TLibraryFiles::ExportWaypoints(QWidget* owner, const std::vector<TCvnWP*>& listed,
                                    const std::vector<TCvnWP*>& selected) {
    // The organiser's folder may lose waypoints while the dialogs wait: each step goes on with those that are left.
    const TSelectionHold held(libraries_, {.Waypoints = listed});
    const TSelectionHold heldSelected(libraries_, {.Waypoints = selected});
    const auto remaining = [this](const std::vector<TCvnWP*>& waypoints) {
        return TDataSelection{.Waypoints = waypoints}.Remaining(libraries_).Waypoints;
    };
    TFolder* folder = libraries_.Waypoints.CurrentFolder();
    const TTarget target = ChooseTarget(owner, DataKind::Waypoints, "Waypoints");
    if (target.Format.ExportExchange)
        return RunExchange(target.Format.ExportExchange, {libraries_, target.Path, DataKind::Waypoints, true, owner});
    const auto whole = [&] {
        if (target.Format.CurrentFolderOnly) return TDataSelection{.Waypoints = remaining(listed)};
        TDataSelection all{.Waypoints = libraries_.Waypoints.AllItems(folder), .WaypointTree = folder};
        if (!folder->Parent()) all.LaterTopFolders = LaterTopFolders(libraries_.Waypoints, *folder);
        return all;
    };
    TDataSelection selection = whole();
    const std::size_t chosen = remaining(selected).size();
    // The whole takes the top folders after a top folder as well: every row of the list is not all of it then.
    const std::function<std::size_t(const TFolder&)> count = [&count](const TFolder& folder) {
        std::size_t items = folder.ItemIds().size();
        for (const auto& child : folder.Children()) items += count(*child);
        return items;
    };
    std::size_t all = selection.Waypoints.size();
    for (const TFolder* later : selection.LaterTopFolders) all += count(*later);
    if (chosen > 0 && chosen < all) {
        if (AskOnlySelected(owner, target.Format.CurrentFolderOnly)) {
            selection = {.Waypoints = remaining(selected)};
            for (const TCvnWP* waypoint : selection.Waypoints) {
                selection.ListPositions.push_back(
                    static_cast<int>(std::ranges::find(listed, waypoint) - listed.begin()));
            }
        } else {
            selection = whole();
        }
    }
    if (selection.Waypoints.empty()) throw ECorvane(Translate("Formats.NoPoints", "There are no points to export."));
    const TSelectionHold writing(libraries_, selection);
    target.Format.Write({target.Path, selection, owner, &libraries_});
}

void TLibraryFiles::ExportLines(QWidget* owner, const TDataSelection& lines, const QString& title) {
    // A line that leaves the library while a dialog waits, as the organiser's folder may lose one, is not written.
    const TSelectionHold held(libraries_, lines);
    const TDataFormat* last = nullptr;
    for (TDataSelection left = lines; const TSingleLine& line : SingleLines(libraries_, lines)) {
        const auto passed = qScopeGuard([&left] {
            left.Routes.empty() ? void(left.Tracks.erase(left.Tracks.begin()))
                                : void(left.Routes.erase(left.Routes.begin()));
        });
        if (line.Selection.Remaining(libraries_).IsEmpty()) continue;
        const TTarget target = ChooseTarget(owner, KindOfLines(lines), line.Name, last, title);
        last = &target.Format;
        if (last->ExportExchange) {
            RunExchange(last->ExportExchange, {libraries_, target.Path, KindOfLines(lines), true, owner});
            if (!last->ExchangesEachTrack || !left.Routes.empty()) return;
        } else if (!last->OneLinePerFile && !(last->OneRoutePerFile && !left.Routes.empty())) {
            if (const TDataSelection all = left.Remaining(libraries_); !all.IsEmpty())
                last->Write({target.Path, all, owner, &libraries_});
            return;
        } else if (const TDataSelection single = line.Selection.Remaining(libraries_); !single.IsEmpty()) {
            last->Write({target.Path, single, owner, &libraries_});
        }
    }
}

void TLibraryFiles::PrintWaypointTable(QWidget* owner, const std::vector<TCvnWP*>& listed) {
    const TSelectionHold held(libraries_, {.Waypoints = listed});
    TPrintFieldsDialog dialog(owner, DataKind::Waypoints);
    if (!dialog.Execute()) return;
    // The organiser's folder may have lost some while the dialog was open.
    dialog.Print(libraries_.Waypoints.CurrentFolder()->Path(),
                 [&] { return TDataSelection{.Waypoints = listed}.Remaining(libraries_); });
}

void TLibraryFiles::PrintLines(QWidget* owner, const TDataSelection& lines, const QString& title) {
    const TSelectionHold held(libraries_, lines);
    TPrintFieldsDialog dialog(owner, KindOfLines(lines), title);
    if (!dialog.Execute()) return;
    // Those that left the library while the dialog or the question about a file was open are not printed.
    for (const TSingleLine& line : SingleLines(libraries_, lines))
        dialog.Print(line.Path, [&] { return line.Selection.Remaining(libraries_); });
}
