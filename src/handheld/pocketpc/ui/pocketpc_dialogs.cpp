/*
 * Holds the two dialogs of the Pocket PC window. The upload dialog works through ListMapFiles,
 * which makes sure the folder exists, lists the maps already in it and suggests a name; pressing
 * OK then runs accept, which checks the name, asks before replacing a file and exports the
 * selection. Nothing is sent to the handheld here: the result is a .CX4 file in the given folder.
 * The conversion dialog has no logic beyond its text and two buttons, whose roles give the answer.
 */
#include "handheld/pocketpc/ui/pocketpc_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>

#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "handheld/pocketpc/map_names.h"
#include "mapview/export/area_export.h"
#include "mapview/export/ui/map_exporter.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/paths.h"

namespace {

// Limits the suggested name; a longer one typed by the user is left to CleanExportMapName.
constexpr int MaxMapName = 31;

}  // namespace

TPPCMapUploadDlg::TPPCMapUploadDlg(QWidget* parent, TCvnMap* view, QString folder)
    : TDialog(parent, "PPCMapUploadDlg", Translate("F0308200", "Prepare Map Selection for Mobile Device")),
      view_(view),
      folder_(WithTrailingSlash(std::move(folder))) {
    maps_ = Make<QTreeWidget>(this, "PpcMapListView");
    maps_->setRootIsDecorated(false);
    maps_->setHeaderLabels({Translate("F0308210", "Map"), Translate("F0308220", "Size")});
    Body()->addWidget(maps_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(Make<QLabel>(this, "NameLabel", Translate("F0308230", "Name:")));
    nameEdit_ = Make<QLineEdit>(this, "MapNameEdit");
    row->addWidget(nameEdit_, 1);
    Body()->addLayout(row);
    connect(maps_, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Clicking a listed map takes its name over, a quick way to replace that map. An emptied
        // selection leaves the typed name alone.
        if (const auto selected = maps_->selectedItems(); !selected.isEmpty())
            nameEdit_->setText(selected.front()->text(0));
    });
    resize(fontMetrics().averageCharWidth() * 70, fontMetrics().height() * 22);
}

// accept uses view_ without a check, so the dialog must be opened through here, where a null view
// is turned away.
bool TPPCMapUploadDlg::ListMapFiles() {
    if (!view_) return false;
    QDir().mkpath(folder_);
    maps_->clear();
    for (const QString& path : FindFiles(folder_, "*.CX4")) {
        new QTreeWidgetItem(maps_, {BaseNameOf(path), FormatByteSize(QFileInfo(path).size())});
    }
    nameEdit_->setText(DashMapName(view_->MapName()).left(MaxMapName));
    return Execute();
}

// Returning without TDialog::accept keeps the dialog open with the name as typed, so an empty name
// or a refused replacement can be put right.
void TPPCMapUploadDlg::accept() {
    const QString name = CleanExportMapName(nameEdit_->text());
    if (name.isEmpty()) {
        ShowMessageBox(Translate("F0308240", "Please enter a name for the Pocket PC map."), MessageKind::Error);
        return;
    }
    const QString path = folder_ + name + ".CX4";
    // The check uses the cleaned name, since that names the file, while the question shows what
    // the user typed.
    if (QFileInfo::exists(path) &&
        ShowMessageBox(nameEdit_->text() + ": " + Translate("F0308250", "Map name already exists.\r\n\r\nReplace?"),
                       MessageKind::Warning, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    // The export writes through a temporary file, so the old map stays until the new one is whole.
    ReportErrors([&] {
        // The kind of map decides the export: a map hosted in a TMapScrollBox is exported as
        // raster, any other as vector, which also needs a picture scale from the user.
        if (view_->HostAs<TMapScrollBox>()) {
            const THourglass hourglass;
            ExportRasterArea(*view_, path, {.UseSelection = true, .ForHandheld = true});
        } else {
            // The question comes before the wait.
            const TPictureScale scale = AskHandheldScale(*view_);
            const THourglass hourglass;
            ExportVectorArea(*view_, path, true, {}, scale);
        }
        // Reached only when the export has not thrown; after an error the dialog stays open.
        TDialog::accept();
    });
}

TCvnPPCConversionDlg::TCvnPPCConversionDlg(QWidget* parent)
    : TDialog(parent, "CvnPPCConversionDlg", "Corvane : Windows Mobile 5 Conversion", QDialogButtonBox::NoButton) {
    auto* text = Make<QTextBrowser>(this, "RichEdit");
    // Escapes the text before wrapping it, so that a translation holding an ampersand or a
    // less-than sign shows as written and cannot break the HTML.
    const auto paragraph = [](const QString& line, bool bold = false) {
        const QString escaped = line.toHtmlEscaped();
        return "<p>" + (bold ? "<b>" + escaped + "</b>" : escaped) + "</p>";
    };
    text->setHtml(
        paragraph(Translate("PPC00010", "Corvane Windows Mobile Edition Upgrade (Recommended)"), true) +
        paragraph(Translate("PPC00020",
                            "You are connected to a Windows Mobile 5 device. However, the Corvane PDA "
                            "Edition Ver. 3 software currently installed is designed for Pocket PC 2003.")) +
        paragraph(Translate("PPC00030",
                            "Do you wish to upgrade the Corvane PDA Edition software on your PDA to Ver. 4 "
                            "(Corvane Windows Mobile Edition)?")) +
        paragraph(Translate("PPC00040", "Warning:"), true) +
        paragraph(Translate("PPC00050",
                            "The upgrade process may take up to 10 minutes. You must not disconnect your "
                            "PDA from its ActiveSync connection during this time.")) +
        paragraph(Translate("PPC00060",
                            "We strongly recommend that you backup your data before proceeding by "
                            "downloading all waypoints, routes and tracks from your PDA to your PC.")) +
        paragraph(Translate("PPC00070", "Please ensure Corvane PDA application is closed using File|Exit menu.")));
    Body()->addWidget(text, 1);
    auto* upgrade = Buttons()->addButton(Translate("PPC00080", "Upgrade Now (I have already backed up my data)"),
                                         QDialogButtonBox::AcceptRole);
    upgrade->setObjectName("OKButton");
    auto* later = Buttons()->addButton(Translate("PPC00090", "Do Not Upgrade (let me backup my data first)"),
                                       QDialogButtonBox::RejectRole);
    later->setObjectName("CancelButton");
    // Enter picks the answer that changes nothing on the handheld.
    later->setDefault(true);
    resize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 24);
}
