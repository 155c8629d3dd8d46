#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/prompts.h"
#include "elevation/data/elevation_search.h"
#include "elevation/ui/elevation_library_window.h"
#include "elevation/ui/import_dialogs.h"
#include "elevation/ui/import_kinds.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/volumes.h"

namespace {

/// Whether the two paths name one file; false when either is missing.
bool SameFile(const QString& first, const QString& second) {
    const QString canonical = QFileInfo(first).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
}

/// Whether copying `source` over `target` would lose what `target` holds: it is another file with other contents.
/// Files of one size are compared a block at a time, up to the first block that differs.
bool CopyLosesTarget(const QString& source, const QString& target) {
    if (!QFileInfo::exists(target) || SameFile(source, target)) return false;
    QFile from(source), to(target);
    if (from.size() != to.size() || !from.open(QIODevice::ReadOnly) || !to.open(QIODevice::ReadOnly)) return true;
    constexpr qint64 Chunk = qint64{1} << 20;
    while (!from.atEnd()) {
        if (from.read(Chunk) != to.read(Chunk)) return true;
    }
    return false;
}

/// The folder chosen in the library's own wording; nothing when cancelled. With `showFile`, the files that it takes
/// are listed beside the folders.
std::optional<QString> ChooseLibraryFolder(QWidget* parent, const QString& title, const QString& start,
                                           std::function<bool(const QFileInfo& file)> showFile = {}) {
    TCvnDirSelectDlg dialog(parent, title);
    dialog.SetPrompt(Translate("F0300740", "Directory:"));
    if (showFile) dialog.ShowFiles(std::move(showFile));
    dialog.SetFolder(start);
    return dialog.Execute() && QDir::isAbsolutePath(dialog.Folder()) && QFileInfo(dialog.Folder()).isDir()
               ? std::optional(dialog.Folder())
               : std::nullopt;
}

/// Whether the file begins as a gzip stream does; only its first two bytes are read.
bool StartsAsGzip(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "\x1F\x8B";
}

QString ImportFailedText(const QString& message) {
    return Translate("F0300620", "Import Failed") + ": " + message;
}

QString UnreadableText(const QString& name) {
    return name + ": " + Translate("Elev.Unreadable", "The file holds no elevation data that can be read.");
}

QString NotAddedText(const QString& name, const QString& why) {
    // The grid readers say what is wrong, not where.
    return Format(Translate("Elev.NotAdded", "%s was not added to the elevation library: %s"), name, why);
}

/// Why the library would refuse the file, for the user; empty when it reads.
QString UnreadableReason(const QString& path, SourceKind kind) {
    try {
        return ReadSourceHeader(path, kind) ? QString() : UnreadableText(FileNameOf(path));
    } catch (const ECorvane& error) {
        return NotAddedText(FileNameOf(path), error.Message());
    }
}

}  // namespace

bool TElevLibForm::OnRemovableMedia(const QString& path) const {
    // The root of a card or stick itself counts, whose path has no '/' at its end as the volume's root has.
    const std::vector<TVolume> volumes = ListVolumes();
    const TVolume* volume = VolumeHolding(QFileInfo(path).absoluteFilePath(), volumes);
    return volume && volume->Removable;
}

std::optional<QString> TElevLibForm::ChooseCopyDestination(qint64 bytes) {
    // The folder's contents are listed beside the tree, so that the user sees what the copy would go beside.
    const auto folder = ChooseLibraryFolder(this, Translate("F0300610", "Select Directory For Copy"), ElevationFolder(),
                                            [](const QFileInfo&) { return true; });
    if (!folder) return std::nullopt;
    if (OnRemovableMedia(*folder)) {
        ShowErrorBox(Translate("F0300630", "Invalid Drive Selected"));
        return std::nullopt;
    }
    const QStorageInfo storage(*folder);
    if (storage.isValid() && storage.bytesAvailable() <= bytes) {
        ShowErrorBox(Translate("F0300640", "Insufficient free space on the destination disk"));
        return std::nullopt;
    }
    return WithTrailingSlash(*folder);
}

void TElevLibForm::StepImportImage() {
    importFrame_ = (importFrame_ + 1) % 12;
    const int side = importActive_->fontMetrics().height() + 4;
    QPixmap frame(side, side);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(side / 2.0, side / 2.0);
    painter.rotate(-30.0 * importFrame_);
    painter.drawPixmap(-side / 2, -side / 2, ToolIcon("rotate-ccw").pixmap(side, side));
    painter.end();
    importActive_->setPixmap(frame);
}

void TElevLibForm::ShowImportActive(bool active) {
    if (active == progressTimer_->isActive()) return;
    importActive_->setVisible(active);
    if (!active) return progressTimer_->stop();
    importFrame_ = 11;
    StepImportImage();
    progressTimer_->start();
}

std::vector<TElevLibForm::TFileCopy> TElevLibForm::GridCopies(const QString& path, const QString& destination,
                                                              QString& target) const {
    target = destination + FileNameOf(path);
    std::vector<TFileCopy> copies{{path, target, {}}};
    for (const char* extension : {".HDR", ".BLW", ".PRJ", ".STX"}) {
        if (const auto companion = FindCompanion(path, extension))
            copies.push_back({*companion, destination + FileNameOf(*companion), {}});
    }
    return copies;
}

void TElevLibForm::CopyShowingProgress(const std::vector<TFileCopy>& copies, TImportDlg& progress) {
    constexpr int Steps = 1000;
    qint64 total = 0;
    for (const TFileCopy& copy : copies) total += QFileInfo(copy.Source).size();
    progress_->setRange(0, Steps);
    progress_->setValue(0);
    progress_->show();
    ShowImportActive(true);
    const auto show = [this, total](qint64 done) {
        progress_->setValue(total > 0 ? static_cast<int>(done * Steps / total) : Steps);
    };
    // The job reads the flag between chunks; the window sets it when Cancel is pressed.
    auto cancelled = std::make_shared<std::atomic<bool>>(progress.Cancelled());
    const QMetaObject::Connection cancel =
        connect(&progress, &TImportDlg::CancelPressed, this, [cancelled] { cancelled->store(true); });
    auto stopped = std::make_shared<bool>(false);
    // The loop may end before the copy does, when the program is told to quit: the copy's end then finds this frame
    // gone, and only what it shares.
    struct TCopyEnd {
        bool Done = false;
        QString Failure;
        QPointer<QEventLoop> Loop;
    };
    auto end = std::make_shared<TCopyEnd>();
    QEventLoop loop;
    end->Loop = &loop;
    copier_.Start(
        [this, copies, cancelled, stopped, show](std::stop_token stop) {
            qint64 before = 0;
            for (const TFileCopy& copy : copies) {
                if (!copy.Label.isEmpty()) copier_.Post([this, label = copy.Label] { progressPane_->setText(label); });
                const auto goOn = [&](qint64 copied) {
                    copier_.Post([show, at = before + copied] { show(at); });
                    return !cancelled->load() && !stop.stop_requested();
                };
                try {
                    CopyFileSafely(copy.Source, copy.Target, goOn);
                } catch (const ECancelled&) {
                    *stopped = true;
                    return;
                }
                before += QFileInfo(copy.Source).size();
            }
        },
        [end](const QString& error) {
            end->Done = true;
            end->Failure = error;
            if (end->Loop) end->Loop->quit();
        });
    loop.exec();
    disconnect(cancel);
    progress_->hide();
    if (!end->Done) {
        // Ended from outside: the copy stops here, what it had not finished writing goes, and nothing is registered.
        copier_.Stop();
        throw ECancelled();
    }
    if (*stopped) throw ECancelled();
    if (!end->Failure.isEmpty()) throw ECorvane(end->Failure);
}

void TElevLibForm::RemoveSourcesNamed(const QString& name, const TElevHeader* kept) {
    for (int row = sourceModel_->rowCount() - 1; row >= 0; --row) {
        TElevHeader* old = sourceModel_->SourceAt(row);
        if (old && old != kept && sourceModel_->CaptionAt(row).compare(name, Qt::CaseInsensitive) == 0)
            sources_.RemoveSource(old);
    }
}

void TElevLibForm::FinishImport(bool changed) {
    // Whatever ended the import, what was registered is kept.
    if (changed) SaveChangedSources();
    RefreshSourceView();
}

void TElevLibForm::Import(int type) {
    if (importing_) return;
    importing_ = true;
    UpdateSourceCommands();
    const auto done = qScopeGuard([this] {
        importing_ = false;
        UpdateSourceCommands();
    });
    pages_->setCurrentIndex(1);
    switch (type) {
        case 0: ImportSdts(); break;
        case 1: ImportDted(); break;
        default: ImportFiles(type); break;
    }
}

void TElevLibForm::ImportSdts() {
    const QStringList chosen =
        ChooseFilesToOpen(this, {.Title = Translate("F0300600", "Import Elevation Data"),
                                 .Filters = {Translate("F0300590", "SDTS Data Sets") + " (*.tar.gz *_tar.gz *CATD.DDF)",
                                             QStringLiteral("All Files (*)")},
                                 .Start = lastSdtsFolder_});
    if (chosen.isEmpty()) return;
    lastSdtsFolder_ = FolderOf(chosen.front());
    QStringList valid;
    for (const QString& path : chosen) {
        const bool catalogue = path.toUpper().endsWith("CATD.DDF");
        if (!catalogue && !StartsAsGzip(path)) {
            ShowErrorBox(FileNameOf(path) + ": Is not a valid SDTS file!");
            continue;
        }
        valid << path;
    }
    std::ranges::sort(valid);
    // A transfer listed already, or one whose library copy another listed transfer makes, is not taken twice.
    QStringList listed;
    QStringList refused;
    for (const QString& path : valid) {
        const QString name = FileNameOf(path);
        const QString why = sourceModel_->HasCaption(name) ? QString() : sources_.SdtsCopyRefusal(path);
        if (!why.isEmpty())
            refused << why;
        else if (!sourceModel_->HasCaption(name) && sources_.AddSource(path, SourceKind::Sdts))
            sourceModel_->AddPending(name);
        else
            listed << Format(Translate("Elev.Listed", "%s is listed in the elevation library already."), name);
    }
    ShowSourceCounts();
    if (!refused.isEmpty()) ShowErrorBox(refused.join('\n'));
    if (!listed.isEmpty()) ShowInformationBox(listed.join('\n'));
}

void TElevLibForm::ImportDted() {
    const Settings import = Settings(programKey_ + "\\Elevations").Sub("Import");
    const auto folder = ChooseLibraryFolder(this, Translate(ImportKinds[1].FolderTitle), import.ReadString("Directory"),
                                            [](const QFileInfo&) { return true; });
    if (!folder) return;
    import.WriteString("Directory", *folder);
    TSearchDtedFilesDlg search(this);
    search.Search(*folder);
    if (!search.Refused().isEmpty()) ShowErrorBox(search.Refused().join('\n'));
    if (search.RowCount() == 0) {
        ShowErrorBox(Translate("Elev.NoDted", "No DTED Files Found"));
        return;
    }
    if (!search.Execute() || search.Groups().empty()) return;
    std::vector<TDtedGroup> groups = search.Groups();
    bool changed = false;
    try {
        bool copy = search.CopyFiles();
        if (!copy && askForRemovableDrive_ && OnRemovableMedia(*folder)) {
            copy = AskCopyFiles(this, askForRemovableDrive_);
            Settings(settingsKey_).Sub("Altitude").WriteBool("AskForRemovableDrive", askForRemovableDrive_);
        }
        if (copy) {
            qint64 bytes = 0;
            for (const TDtedGroup& group : groups) bytes += group.Info.Size;
            const auto destination = ChooseCopyDestination(bytes);
            if (!destination) return;
            // Each group gets the next number that no folder there has, so that no group already there is copied into.
            int number = 0;
            std::vector<TFileCopy> copies;
            for (std::size_t i = 0; i < groups.size(); ++i) {
                while (QFileInfo::exists(*destination + "GROUP" + QString::number(number))) ++number;
                const QString target = *destination + "GROUP" + QString::number(number++) + "/DTED";
                for (const TDtedCell& cell : groups[i].Cells) {
                    const QString inner =
                        cell.Root.isEmpty() ? FileNameOf(cell.Path) : cell.Path.mid(groups[i].Root.size() + 1);
                    const auto path = JoinInside(target, inner);
                    if (!path) throw EFileError(cell.Path);
                    ForceFolders(FolderOf(*path));
                    copies.push_back({cell.Path, *path, {}});
                }
                groups[i].Info.Path = target;
            }
            for (std::size_t i = 0; i < copies.size(); ++i) {
                copies[i].Label = Translate("Elev.Importing", "Importing: ") + FileNameOf(copies[i].Source) +
                                  (copies.size() > 1 ? QString("  (%1 of %2)").arg(i + 1).arg(copies.size()) : "");
            }
            TImportDlg progress(this);
            progress.SetMax(1);
            progress.SetFile(FileNameOf(*folder));
            progress.show();
            const auto still = qScopeGuard([this] {
                ShowImportActive(false);
                progressPane_->clear();
            });
            try {
                CopyShowingProgress(copies, progress);
            } catch (const ECancelled&) {
                return FinishImport(false);
            }
        }
        for (const TDtedGroup& group : groups) {
            // A folder is listed by its path, in which case counts.
            const bool listed = std::ranges::any_of(sources_.Sources(), [&](const auto& source) {
                return source->Kind == SourceKind::Dted && source->FileName == group.Info.Path;
            });
            if (listed) continue;
            if (sources_.AddSource(group.Info.Path, SourceKind::Dted, &group.Info)) changed = true;
        }
    } catch (const std::exception& error) {
        ShowErrorBox(ImportFailedText(MessageOf(error)));
    }
    FinishImport(changed);
}

void TElevLibForm::ImportFiles(int type) {
    const Settings import = Settings(programKey_ + "\\Elevations").Sub("Import");
    const bool dem = type == 2;
    const GridSearch grids = type == 3 ? GridSearch::Bil : type == 4 ? GridSearch::Srtm : GridSearch::AsciiGrid;
    const auto folder = ChooseLibraryFolder(this, Translate(ImportKinds[type].FolderTitle),
                                            import.ReadString("Directory"), [dem, grids](const QFileInfo& file) {
                                                const QString path = file.absoluteFilePath();
                                                return dem ? IsDemFileName(path) : IsGridFileName(path, grids);
                                            });
    if (!folder) return;
    import.WriteString("Directory", *folder);
    TSelectElevationFilesDlg select(this, dem);
    if (dem)
        select.SearchDem(*folder);
    else
        select.Search(*folder, grids);
    if (select.RowCount() == 0) {
        ShowErrorBox(Translate(ImportKinds[type].NothingFound));
        return;
    }
    if (!select.Execute()) return;
    const QStringList files = select.SelectedFiles();
    if (files.isEmpty()) return;

    bool changed = false;
    // A cancel ends the import as its end does: what was refused before it is still told.
    bool cancelled = false;
    QStringList refused;
    TImportDlg progress(this);
    const auto still = qScopeGuard([this] { ShowImportActive(false); });
    try {
        bool copy = select.CopyFiles();
        if (!copy && askForRemovableDrive_ && OnRemovableMedia(*folder)) {
            copy = AskCopyFiles(this, askForRemovableDrive_);
            Settings(settingsKey_).Sub("Altitude").WriteBool("AskForRemovableDrive", askForRemovableDrive_);
        }
        std::optional<QString> destination;
        if (copy && !(destination = ChooseCopyDestination(select.SelectedBytes()))) return;
        progress.SetMax(static_cast<int>(files.size()));
        progress.show();
        ShowImportActive(true);
        const SourceKind kind = dem ? SourceKind::Dem : SourceKind::Bil;
        std::optional<bool> replaceAll;
        std::optional<bool> overwriteAll;
        int done = 0;
        for (const QString& file : files) {
            if (progress.Cancelled()) break;
            const QString name = FileNameOf(file);
            // The file is read before it may replace anything: one that cannot be read is named at the end, and the
            // source of the same name, its library copy and its entry stay as they were.
            if (const QString why = UnreadableReason(file, kind); !why.isEmpty()) {
                refused << why;
                progress.SetPosition(++done);
                continue;
            }
            bool replace = false;
            if (sourceModel_->HasCaption(name)) {
                replace = replaceAll.value_or(false);
                if (!replaceAll) {
                    switch (AskReplace(this, name)) {
                        case ReplaceAnswer::Yes: replace = true; break;
                        case ReplaceAnswer::YesToAll: replace = true, replaceAll = true; break;
                        case ReplaceAnswer::No: replace = false; break;
                        case ReplaceAnswer::NoToAll: replace = false, replaceAll = false; break;
                        case ReplaceAnswer::Cancel: cancelled = true; break;
                    }
                }
                if (cancelled) break;
                if (!replace) {
                    progress.SetPosition(++done);
                    continue;
                }
            }
            QString path = file;
            std::vector<TFileCopy> copies;
            if (destination) {
                copies = GridCopies(file, *destination, path);
                // Files of the destination folder that the copy would replace with other contents, apart from the
                // library's own copy that the user has just agreed to replace.
                const bool agreed = replace && std::ranges::any_of(sources_.Sources(), [&](const auto& source) {
                                        return SameFile(source->FileName, path);
                                    });
                // Two large tiles of one size that are alike are read to their ends: the wait cursor shows meanwhile.
                const bool taken = !agreed && [&copies] {
                    const THourglass hourglass;
                    return std::ranges::any_of(
                        copies, [](const TFileCopy& copy) { return CopyLosesTarget(copy.Source, copy.Target); });
                }();
                if (taken && !overwriteAll) {
                    switch (AskReplace(this, FileNameOf(path),
                                       TText{"Elev.InCopyFolder", "%s already exists in the destination folder!"})) {
                        case ReplaceAnswer::Yes: break;
                        case ReplaceAnswer::YesToAll: overwriteAll = true; break;
                        case ReplaceAnswer::No: progress.SetPosition(++done); continue;
                        case ReplaceAnswer::NoToAll: overwriteAll = false; break;
                        case ReplaceAnswer::Cancel: cancelled = true; break;
                    }
                }
                if (cancelled) break;
                if (taken && overwriteAll == false) {
                    progress.SetPosition(++done);
                    continue;
                }
            }
            // Listed as on its way while it is copied and registered; the list is told of every change meanwhile.
            sourceModel_->AddPending(name);
            const auto arrived = qScopeGuard([this, name] { sourceModel_->RemovePending(name); });
            progress.SetFile(name);
            progressPane_->setText(
                Translate("Elev.Importing", "Importing: ") + name +
                (files.size() > 1 ? QString("  (%1 of %2)").arg(done + 1).arg(files.size()) : QString()));
            if (destination) {
                try {
                    CopyShowingProgress(copies, progress);
                } catch (const ECancelled&) {
                    break;
                }
            }
            // The old source goes only once the new one is registered.
            try {
                if (sources_.AddSource(path, kind)) {
                    changed = true;
                    if (replace) RemoveSourcesNamed(name, sources_.Sources().back().get());
                } else {
                    refused << UnreadableText(name);
                }
            } catch (const ECorvane& error) {
                refused << NotAddedText(name, error.Message());
            }
            progress.SetPosition(++done);
        }
    } catch (const std::exception& error) {
        progress.hide();
        ShowErrorBox(ImportFailedText(MessageOf(error)));
    }
    progress.hide();
    progressPane_->clear();
    if (!refused.isEmpty()) ShowErrorBox(refused.join('\n'));
    FinishImport(changed);
}

// The query form.
