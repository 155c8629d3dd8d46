/*
 * Finds a data pack on a disc or in a file, lets the user choose among its items and installs
 * them, disc after disc. InstallDataPack runs the loop: it opens the pack, shows a TBonusDiskForm
 * for it, reports the outcome and asks for the disc that the manifest names as next. The form
 * keeps its own copies of the items, in the order of its list rows, and hands the checked ones to
 * the installer, whose callbacks show progress, notices and copy errors. TFindDataPackDlg is the
 * separate way to pick a pack, by scanning the discs or browsing. A pack's description pages are
 * shown in a view that loads nothing from outside the pack's folder.
 */
#include "maplibrary/install/ui/data_pack_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QSplitter>
#include <QStorageInfo>
#include <QUrl>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/copy_folder_dialog.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/edition_banner.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "core/ui/prompts.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/volumes.h"

namespace {

/// The manifest of the first CD or DVD that holds a pack of at least one item. Cards and sticks are left to the
/// file picker, so that none is ever announced as a disc.
QString FindPackDisc() {
    for (const QString& root : DiscRoots(PackVolumes())) {
        const auto manifest = FindPath(root + "Manifest.CDM");
        if (!manifest) continue;
        // A disc whose manifest cannot be read counts as one without a pack, and the search goes
        // on with the next disc.
        try {
            TCvnManifest read;
            read.LoadFromFile(*manifest);
            if (!read.Items.empty()) return *manifest;
        } catch (const ECorvane&) {
        }
    }
    return {};
}

/// A manifest, or an archive that holds one at its root.
bool IsPackFile(const QString& path) {
    return FileNameOf(path).compare("Manifest.CDM", Qt::CaseInsensitive) == 0 || ArchiveHasManifest(path);
}

/// The file dialog of packs, whose first filter lists only the files that are packs.
std::optional<TChosenFile> ChoosePackFile(QWidget* parent, const QStringList& filters) {
    return ChooseFileToOpen(
        parent, {.Title = Translate("Bonus01000", "Select Data Pack File"), .Filters = filters, .Lists = IsPackFile});
}

/// A disc, looked for until the user gives up and picks an archive instead; empty when there is none.
QString AskForPackDisc(const QString& label) {
    for (;;) {
        // Looks before it asks, so a disc that is already in the drive brings up no question.
        if (const QString found = FindPackDisc(); !found.isEmpty()) return found;
        const QString question =
            label.isEmpty()
                ? Translate("Bonus00170",
                            "No Data Pack disk was found.\r\n\r\nPlease insert the first disk\r\nand press \"OK\"")
                : Format(Translate("Bonus00190",
                                   "No Data Pack disk was found.\r\n\r\nPlease insert the disk "
                                   "labeled: %s\r\nand press \"OK\""),
                         label);
        if (ShowMessageBox(question, MessageKind::Information, QMessageBox::Ok | QMessageBox::Cancel) ==
            QMessageBox::Ok) {
            continue;
        }
        const auto file = ChoosePackFile(nullptr, {Translate("Bonus01010", "Data Pack Files") + " (*.dpz)"});
        // Giving up on the disc leads to the file picker once; cancelling that, or picking
        // something that is no archive with a manifest, returns an empty path, on which
        // InstallDataPack ends its run.
        return file && ArchiveHasManifest(file->Path) ? file->Path : QString();
    }
}

/// The pack, unpacked with the hourglass shown.
TDataPack OpenPack(const QString& source) {
    const THourglass busy;
    return TDataPack(source, Confirm);
}

}  // namespace

TFindDataPackDlg::TFindDataPackDlg(QWidget* parent)
    : TDialog(parent, "FindDataPackDlg", Translate("DataPack01000", "Find Data Pack"), QDialogButtonBox::Cancel) {
    Body()->addWidget(MakeEditionBanner(this), 0, Qt::AlignLeft);
    headline_ = Make<QLabel>(this, "DiscHeadline");
    QFont bold = headline_->font();
    bold.setBold(true);
    headline_->setFont(bold);
    hint_ = Make<QLabel>(this, "DiscHint");
    hint_->setWordWrap(true);
    Body()->addWidget(headline_);
    Body()->addWidget(hint_);
    auto* row = new QHBoxLayout;
    row->addWidget(
        MakeButton(this, "ScanButton", Translate("DataPack01030", "Scan for Data Pack Disk"), [this] { Scan(); }));
    install_ = MakeButton(this, "InstallDiscButton", Translate("DataPack01040", "Install DVD Data Pack"),
                          [this] { accept(); });
    row->addWidget(install_);
    row->addStretch();
    Body()->addLayout(row);
    auto* browseTitle = new QLabel(Translate("DataPack01050", "Browse for Downloaded/Copied Data Pack"), this);
    browseTitle->setFont(bold);
    Body()->addSpacing(12);
    Body()->addWidget(browseTitle);
    auto* browseHint = new QLabel(
        Translate("DataPack01060", "Click on \"Browse for Data Pack\" to install a Data Pack from your hard drive."),
        this);
    browseHint->setWordWrap(true);
    Body()->addWidget(browseHint);
    Body()->addWidget(
        MakeButton(this, "BrowseButton", Translate("DataPack01070", "Browse for Data Pack"), [this] { Browse(); }), 0,
        Qt::AlignLeft);
    // Comes last, because it fills in the headline, the hint and the install button made above.
    Scan();
}

void TFindDataPackDlg::Scan() {
    // Replaces the earlier result even when nothing is found, and the install button is enabled
    // only with a path in `picked_`, so that button cannot accept the dialog without a pack.
    picked_ = FindPackDisc();
    const bool found = !picked_.isEmpty();
    headline_->setText(found ? Translate("DataPack01100", "Data Pack DVD Detected")
                             : Translate("DataPack01080", "No Data Pack DVD Detected"));
    hint_->setText(
        found ? Translate("DataPack01110", "Click on \"Install DVD Data Pack\" to install.")
              : Translate("DataPack01090",
                          "Insert the Data Pack Disk and click \"Scan for Data Pack Disk\" to detect the disk."));
    install_->setEnabled(found);
}

void TFindDataPackDlg::Browse() {
    const auto file =
        ChoosePackFile(this, {Translate("DataPack.Files", "Datapack Files") + " (*.dpz *.zip Manifest.CDM)",
                              Translate("DataPack.AllFiles", "All Files") + " (*)"});
    if (!file) return;
    // Needed because the second filter lets the user choose a file of any kind. `picked_` changes
    // only after this check, so a cancelled or wrong choice leaves the scan's result in place.
    if (!IsPackFile(file->Path)) {
        ShowErrorBox(Format(Translate("DataPack.NotAPack", "%s is not a data pack."), file->Path));
        return;
    }
    picked_ = file->Path;
    accept();
}

TPackPageView::TPackPageView(QWidget* parent) : QTextBrowser(parent) {
    // A click on a link in a description opens nothing, neither in this view nor in the browser.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// Serves the page itself and whatever it refers to, such as images. Addresses that are neither
// local files nor relative are refused, and relative ones are looked up in the pack's folder. An
// empty result shows nothing in the resource's place.
QVariant TPackPageView::loadResource(int type, const QUrl& name) {
    if (!name.isLocalFile() && !name.isRelative()) return {};
    const QString path = name.isLocalFile() ? name.toLocalFile() : PackFolder + '/' + name.path();
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString top = QFileInfo(PackFolder).canonicalFilePath();
    // Both paths are resolved by now, so neither ".." nor a symbolic link leads out:
    // "../other/a.png" becomes a path beside the pack's folder and fails the test. The added slash
    // keeps a folder "pack2" from passing for "pack".
    if (real.isEmpty() || top.isEmpty() || !real.startsWith(top + '/')) return {};
    return QTextBrowser::loadResource(type, QUrl::fromLocalFile(real));
}

namespace {

constexpr int BonusDiskHelp = 1235;

/// In the edition's own words, where it has them.
QString Headline() {
    return GetAppProfile().TranslateKey(
        TText{"Bonus00150", "Please select the bonus data that you wish to copy to your computer.\r\n"});
}

}  // namespace

// Can be replaced by another function; FindPackDisc calls whatever is set here at each search.
std::function<std::vector<TVolume>()> PackVolumes = MountedVolumes;

// Can be replaced as well. The form uses the answer to decide whether copying is preset and
// whether the user may change it.
std::function<TVolumeKind(const QString& folder)> PackVolumeKind = [](const QString& folder) {
    const QStorageInfo storage(folder);
    return VolumeKindOf(QDir(folder).absolutePath() + '/', storage.fileSystemType());
};

// Builds the window and fills it from the pack's manifest. The items are checked or unchecked here
// already, so CheckedCount can be asked before the window is ever shown, as InstallDataPack does.
TBonusDiskForm::TBonusDiskForm(QWidget* parent, const TDataPack& pack, TDataPackInstaller& installer)
    : QDialog(parent), pack_(pack), installer_(installer) {
    setObjectName("BonusDiskForm");
    setWindowTitle(Translate("Bonus00100", "Corvane - Install Data Pack"));
    auto* layout = new QVBoxLayout(this);
    headline_ = Make<QLabel>(this, "Headline", Headline());
    layout->addWidget(headline_);
    auto* split = Make<QSplitter>(this, "Split");
    list_ = Make<QListWidget>(split, "ItemList");
    auto* details = new QWidget(split);
    auto* detailsLayout = new QVBoxLayout(details);
    itemCheck_ = Make<QCheckBox>(details, "ItemCheck");
    description_ = new TPackPageView(details);
    description_->setObjectName("ItemDescription");
    description_->PackFolder = pack.Folder();
    notice_ = Make<QLabel>(details, "RightsNotice");
    notice_->setWordWrap(true);
    detailsLayout->addWidget(itemCheck_);
    detailsLayout->addWidget(description_, 1);
    detailsLayout->addWidget(notice_);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    copy_ = Make<QCheckBox>(this, "CopyFiles", Translate("Bonus00161", "Copy files to hard drive."));
    layout->addWidget(copy_);
    auto* destinationRow = new QHBoxLayout;
    destinationRow->addWidget(new QLabel(Translate("Bonus00160", "Destination:"), this));
    destination_ = Make<QLineEdit>(this, "Destination");
    destinationRow->addWidget(destination_, 1);
    browse_ = MakeButton(this, "BrowseDestination", Translate("Install.Browse", "Browse..."), [this] {
        const int row = list_->currentRow();
        if (row < 0) return;
        if (const auto folder = ChooseFolder(this, items_[row].Name, destination_->text())) {
            destination_->setText(*folder);
            // Set by hand, because setText does not emit textEdited, the signal through which
            // typed folders reach the item.
            items_[row].Destination = *folder;
        }
    });
    browse_->setToolTip(Translate("Bonus00140", "Select Destination Folder"));
    destinationRow->addWidget(browse_);
    layout->addLayout(destinationRow);
    layout->addWidget(
        new QLabel(Translate("Bonus.ClickOk", "Click OK to copy the selected data to your hard drive."), this));
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->setObjectName("Buttons");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TBonusDiskForm::accept);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelp(BonusDiskHelp); });
    SetHelpContext(*this, BonusDiskHelp);
    // Nothing is installed, and the run goes on with the next disc.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        // With nothing checked, InstallDataPack takes the accepted form as a run without errors
        // and shows no message of success.
        for (int i = 0; i < list_->count(); ++i) SetChecked(i, false);
        QDialog::accept();
    });

    TCvnManifest installed;
    // Without this file nothing counts as installed, and each item of the pack starts checked.
    if (QFile::exists(InstalledManifestPath())) ReportErrors([&] { installed.LoadFromFile(InstalledManifestPath()); });
    // Copied on purpose: the user's destinations are written into `items_` and leave the pack's
    // manifest as it is. Row i of the list belongs to `items_[i]`, so the two must be filled
    // together and never reordered apart.
    for (TManifestItem item : pack.Manifest().Items) {
        auto* row = new QListWidgetItem(item.Name, list_);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(IsInstalled(installed, item) ? Qt::Unchecked : Qt::Checked);
        items_.push_back(std::move(item));
    }
    // Connected after the rows are filled, so that setting their check marks above does not run
    // ShowItem each time.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { ShowItem(row); });
    connect(list_, &QListWidget::itemChanged, this, [this] { ShowItem(list_->currentRow()); });
    // The signal is clicked and not toggled, because ShowItem sets this box itself: a click
    // changes the list row, that runs ShowItem, and its setChecked emits no clicked, which ends
    // the circle.
    connect(itemCheck_, &QCheckBox::clicked, this, [this](bool on) { SetChecked(list_->currentRow(), on); });
    // Only typing emits textEdited, so the expanded path that ShowItem puts into the field does
    // not replace the item's own destination.
    connect(destination_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int row = list_->currentRow();
        // Up to two characters are taken for unfinished typing: "D:" leaves the item's destination
        // as it was, while "D:\" is stored.
        if (row >= 0 && text.trimmed().size() > 2) items_[row].Destination = text.trimmed();
    });
    // The folder can be changed only when files are copied at all and the manifest leaves the
    // choice to the user. ShowItem applies the same rule when the row changes, so both places must
    // be kept alike.
    const auto follow = [this] {
        const int row = list_->currentRow();
        const bool ask = row >= 0 && items_[row].CopyOption == TManifestItem::Copying::Ask;
        destination_->setEnabled(copy_->isChecked() && ask);
        browse_->setEnabled(copy_->isChecked() && ask);
    };
    connect(copy_, &QCheckBox::toggled, this, follow);
    // An unpacked pack lives in a temporary folder, and must be copied. One on a CD or DVD is copied unless the
    // edition lets it be used from the disc; one on a fixed disk may stay where it is.
    const TVolumeKind volume = pack.Unpacked() ? TVolumeKind::Fixed : PackVolumeKind(pack.Folder());
    // A pack on a fixed disk starts unchecked and can be changed; one on a stick starts checked
    // and can be changed too; an unpacked one is checked and locked.
    copy_->setChecked(pack.Unpacked() || volume != TVolumeKind::Fixed);
    copy_->setEnabled(!pack.Unpacked() && (volume != TVolumeKind::Disc || GetAppProfile().BonusDiskOption));
    resize(720, 480);
    if (list_->count() > 0) list_->setCurrentRow(0);
    // Also called for an empty list, where the row is -1 and the details are cleared and disabled.
    ShowItem(list_->currentRow());
}

void TBonusDiskForm::accept() {
    // Does not close the window itself. Install does that through done() after it has tried the
    // items; when it returns or throws before that, the window stays open and the user can correct
    // a destination.
    ReportErrors([this] { Install(); });
}

int TBonusDiskForm::InstalledCount() const {
    return installedCount_;
}

int TBonusDiskForm::CheckedCount() const {
    int count = 0;
    for (int i = 0; i < list_->count(); ++i) count += list_->item(i)->checkState() == Qt::Checked;
    return count;
}

void TBonusDiskForm::SetChecked(int row, bool checked) {
    // The row may be -1, since the check box passes on the current row and there may be none.
    if (row >= 0 && row < list_->count()) list_->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TBonusDiskForm::ShowItem(int row) {
    const bool shown = row >= 0 && row < int(items_.size());
    itemCheck_->setEnabled(shown);
    // Disabled first, so that the early return below leaves no field open to editing without an
    // item.
    destination_->setEnabled(false);
    browse_->setEnabled(false);
    if (!shown) {
        itemCheck_->setChecked(false);
        itemCheck_->setText({});
        description_->clear();
        notice_->clear();
        return;
    }
    const TManifestItem& item = items_[row];
    itemCheck_->setText(item.Name);
    itemCheck_->setChecked(list_->item(row)->checkState() == Qt::Checked);
    notice_->setText(item.RightsNotice);
    // The pack's page is preferred. Without one the manifest's text is shown as plain text, so
    // that markup in it is not interpreted.
    if (const auto page = pack_.DescriptionFileOf(item)) {
        description_->setSource(QUrl::fromLocalFile(*page));
    } else {
        description_->setPlainText(item.Description);
    }
    // The expanded folder is only for display; the item keeps its destination as written, and
    // ConfirmDestinations expands it again. One that cannot be expanded is shown as it stands.
    const auto expanded = ExpandDestination(item.Destination);
    destination_->setText(expanded ? QDir::toNativeSeparators(*expanded) : item.Destination);
    destination_->setVisible(item.CopyOption != TManifestItem::Copying::Never);
    browse_->setVisible(item.CopyOption != TManifestItem::Copying::Never);
    const bool ask = item.CopyOption == TManifestItem::Copying::Ask;
    destination_->setEnabled(copy_->isChecked() && ask);
    browse_->setEnabled(copy_->isChecked() && ask);
}

// Looks at the checked items before anything is copied. A destination that does not expand to a
// folder throws, which stops the whole run and not just that item. Folders outside the program's
// own data are gathered into a single question, and a No makes Install return with the window
// still open.
bool TBonusDiskForm::ConfirmDestinations() {
    // Without copying, no destination is used.
    if (!copy_->isChecked()) return true;
    QStringList outside;
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->checkState() != Qt::Checked) continue;
        const auto folder = ExpandDestination(items_[i].Destination);
        if (!folder) {
            throw ECorvane(
                Format(Translate("DataPack.BadDestination", "%s is no folder to copy to."), items_[i].Destination));
        }
        if (!IsOwnDataFolder(*folder)) outside << QDir::toNativeSeparators(*folder);
    }
    if (outside.isEmpty()) return true;
    return Confirm(Translate("DataPack.ConfirmOutside",
                             "The data pack copies files to these folders, and replaces files of the same names:") +
                   "\n\n" + outside.join('\n') + "\n\n" + Translate("DataPack.ConfirmGoOn", "Go on?"));
}

void TBonusDiskForm::Install() {
    // Must come before the headline and the installer's callbacks are changed, as a return here
    // skips the clean-up below.
    if (!ConfirmDestinations()) return;
    headline_->setText(Translate("Bonus00151",
                                 "PLEASE WAIT while Corvane copies the selected data to your hard drive\r\nand "
                                 "configures the Corvane Map Library - this could take some time."));
    TProgressForm wait(this);
    wait.setWindowTitle(Translate("Bonus.Wait", "Please Wait"));
    wait.SetMax(100);
    wait.SetMessage(Translate("Bonus.Adding", "Adding Files to Corvane Libraries"));
    installer_.OnProgress = [&wait](const QString& file, int percent) {
        // The progress window appears with the first report, so a run that reports nothing does
        // not show it from here.
        if (!wait.isVisible()) wait.show();
        wait.SetHeading(file);
        wait.SetPosition(percent);
        return true;
    };
    installer_.ShowWait = [&wait](bool shown) { wait.setVisible(shown); };
    // Whatever ends the run, the window does not go on saying that it works, nor the installer tell a window gone.
    const auto finish = qScopeGuard([this] {
        // Both callbacks hold references to `wait`. This guard is declared after it and so runs
        // before it is destroyed, on an exception too.
        installer_.OnProgress = {};
        installer_.ShowWait = {};
        headline_->setText(Headline());
    });
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->checkState() != Qt::Checked) continue;
        // Shows the item being worked on in the details beside the list.
        list_->setCurrentRow(i);
        // Whatever stops one item, the others go on and the window closes: an item left checked would be installed
        // and recorded a second time at the next OK.
        QStringList failures;
        try {
            // An empty list means success. Failures and exceptions alike end up in `errors_`, from
            // which InstallDataPack makes its message.
            failures = installer_.InstallItem(pack_, items_[i], copy_->isChecked());
        } catch (const ECancelled&) {
            failures << Translate("DataPack.Cancelled", "Cancelled; it is not recorded as installed.");
        } catch (const std::exception& error) {
            failures << MessageOf(error);
        }
        // Adds one for an item without failures, so with three items of which one fails the count
        // is 2 and `errors_` is not empty.
        installedCount_ += failures.isEmpty();
        errors_ << failures;
    }
    // A result apart from both Accepted and the plain Rejected of a window that was just closed.
    done(errors_.isEmpty() ? Accepted : Rejected + 2);
}

namespace {

TDataPackInstaller MakeInstaller(QWidget* parent, TMapLibrary& library, const TInstallTargets& targets) {
    TDataPackInstaller installer(library, targets);
    installer.AcceptNotice = [](const QString& notice) {
        return ShowMessageBox(notice, MessageKind::Information, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    // The returned list holds the reason when the copy failed or was cancelled and is empty when
    // it worked; `files` is filled in only then. The dialog gets no OnFileExists, so it replaces
    // files of the same name without asking.
    installer.CopyFolder = [parent](const QString& from, const QString& to, QStringList& files) -> QStringList {
        TCvnCopyDirDialog copy(parent);
        copy.SourceFolder = from;
        copy.DestFolder = to;
        // True for Retry makes the dialog try the same file again, or measure the free space again
        // if that was the trouble.
        copy.OnError = [](const QString& message) {
            return ShowMessageBox(Translate("Copy00150", "Copy Error:") + ' ' + message, MessageKind::Error,
                                  QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
        };
        if (!copy.Execute()) return {copy.ErrorText()};
        files = copy.Files();
        return {};
    };
    return installer;
}

}  // namespace

// Returns whether at least one item was installed from any of the discs, even if later ones failed
// or the user stopped. `source` may be empty or a path that does not exist; then a disc is looked
// for.
bool InstallDataPack(QWidget* parent, TMapLibrary& library, const TInstallTargets& targets, QString source) {
    bool installed = false;
    QString next;
    for (;;) {
        // In the first round `next` is still empty, so the question names no disc; later it holds
        // the label from the previous manifest.
        if (source.isEmpty() || !QFileInfo::exists(source)) source = AskForPackDisc(next);
        if (source.isEmpty()) return installed;
        // Made for each disc, so that a chart notice accepted on one disc is asked again on the next.
        TDataPackInstaller installer = MakeInstaller(parent, library, targets);
        const TDataPack pack = OpenPack(source);
        next = pack.Manifest().Next;
        // The form works with the pack and the installer, so both are declared before it and
        // outlive it.
        TBonusDiskForm form(parent, pack, installer);
        if (!pack.RefusedMembers().isEmpty()) {
            ShowWarningBox(Translate("DataPack.Refused",
                                     "These members of the pack would leave its folder, and were "
                                     "not unpacked:") +
                           "\n\n" + pack.RefusedMembers().join('\n'));
        }
        QString nextDisc = Translate("Bonus00180", "Please insert the disk labeled: %s\r\nand press \"OK\"");
        // Each item starts unchecked when it is installed already, so there is nothing to offer
        // and the form is not shown. The run still goes on if the manifest names another disc.
        if (form.CheckedCount() == 0) {
            if (next.isEmpty()) {
                ShowInformationBox(
                    Translate("Bonus.AllInstalled", "All data on this disk has already been installed."));
                return installed;
            }
            nextDisc = Translate("Bonus00200",
                                 "All data on this disk has already been installed.\r\n\r\nPlease insert the disk "
                                 "labeled: %s\r\nand press \"OK\"");
        } else {
            const int result = form.exec();
            // Beside an item that failed, those installed are in the libraries all the same.
            installed = installed || form.InstalledCount() > 0;
            if (result == QDialog::Accepted && form.Errors().isEmpty()) {
                // Nothing is checked here after Cancel, or after OK with all items unchecked, and
                // then no success is announced.
                if (form.CheckedCount() > 0) {
                    ShowInformationBox(Translate("Bonus.Done",
                                                 "Selected Data has been successfully copied to your\r\n"
                                                 "hard drive and configured in the Corvane Map Library."));
                }
            } else if (!form.Errors().isEmpty()) {
                // Errors do not end the run: the next disc is asked for all the same.
                ShowErrorBox(Translate("Bonus.Errors", "Errors have occurred in installing Bonus Software.\r\n\r\n") +
                             form.Errors().join('\n'));
            } else {
                // Reached when the form was rejected without an error. Its Cancel button does not
                // lead here, since it accepts the form; this ends the whole run and not just the
                // disc.
                return installed;
            }
        }
        if (next.isEmpty()) return installed;
        if (ShowMessageBox(Format(nextDisc, next), MessageKind::Information, QMessageBox::Ok | QMessageBox::Cancel) !=
            QMessageBox::Ok) {
            return installed;
        }
        // The path of the finished pack still exists, so it must be cleared for the next round to
        // look for a disc.
        source.clear();
    }
}
