/*
 * Runs the export and picture commands of a map view, from the file dialog to the message about a
 * failure. The public commands pass a title, filters and a writing function to AskAndRun, which
 * picks the path, remembers the folder and turns exceptions into error boxes. The writing
 * functions choose the format from the file's extension and from whether the view holds a raster
 * map, and report refusals by throwing. AskHandheldScale stands apart and asks for the scale and
 * size of a handheld picture.
 */
#include "mapview/export/ui/map_exporter.h"

#include <QFileInfo>
#include <QPointer>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "mapview/export/area_export.h"
#include "mapview/export/area_resample.h"
#include "mapview/host/map_host.h"
#include "mapview/map_view.h"
#include "mapview/print/ui/print_dialogs.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

const TSetting<QString> ExportFolder{"Map", "ExportFolder", QString()};

QString CannotExport() {
    return Translate("Export.CannotExport",
                     "This map cannot be exported so. A vector map is exported only as a Corvane container (CX4).");
}

QString CannotSave() {
    return Translate("Export.CannotSave", "Only a raster map is saved as a picture.");
}

QString Cx4Filter() {
    return Translate("Export.Cx4Filter", "Corvane Export Files (CX4) (*.cx4)");
}

QString Cx3Filter() {
    return Translate("Export.Cx3Filter", "Corvane Export Files (CX3) (*.cx3)");
}

QString AllFilesFilter() {
    return Translate("Export.AllFiles", "All Files (*)");
}

/// A name chosen under "All Files" with no extension is a container.
QString WithDefaultExtension(const QString& path) {
    // "chart" becomes "chart.cx4" and "chart.tif" stays. "area.v2" stays too, since "v2" counts as
    // its extension.
    return QFileInfo(path).suffix().isEmpty() ? path + ".cx4" : path;
}

/// Shows the export's progress while it lasts.
class TExportProgressWindow {
public:
    TExportProgressWindow() {
        form_.SetMessage(Translate("Export.Creating", "Creating Export File"));
        form_.show();
    }

    TExportProgress Reporter() {
        // The function returned refers to this object, so it must not be called after the window
        // is gone.
        return [this](int done, int total) {
            form_.SetMax(total);
            form_.SetPosition(done);
        };
    }

private:
    TProgressForm form_;
};

}  // namespace

TPictureScale AskHandheldScale(TCvnMap& view) {
    const TLatLonBox box = VectorExportArea(view);
    // Refuses a box without height or width, such as North 50 and South 50. Being negated, the
    // test refuses NaN edges as well.
    if (!(box.North > box.South && box.East > box.West)) {
        throw ECorvane(Translate("Export.NoArea", "The selected area has no extent."));
    }
    // A QPointer becomes null when its object is destroyed, so a new host is recognised even if it
    // is created at the old one's address, where a plain pointer would compare equal.
    const QPointer<TMapHost> map(&view.Host());
    TPalmScaleDlg dialog(&view, view.GetVectorScale(), {box.North, box.West}, {box.South, box.East});
    if (!dialog.Execute()) throw ECancelled();
    // A moving vessel may have brought up another map while the user was being asked.
    if (map != &view.Host()) {
        throw ECorvane(Translate("Export.MapChanged", "Another map has been opened. Nothing was exported."));
    }
    return {.Scale = double(dialog.Scale()), .Size = dialog.ImageSize()};
}

bool TMapExporter::CanExport() const {
    return view_.HasMap();
}

bool TMapExporter::CanSaveImage() const {
    return view_.HostAs<TMapScrollBox>() != nullptr;
}

void TMapExporter::ExportArea(const QString& path, bool useSelection) {
    const bool container = HasExtension(path, ".cx4");
    // Refused before the progress window appears. A raster map passes with any extension, a vector
    // map only with .cx4.
    if (!CanExport() || (!CanSaveImage() && !container)) throw ECorvane(CannotExport());
    // A local object, so the progress form goes away on return and also when an export throws.
    TExportProgressWindow progress;
    if (!CanSaveImage()) {
        ExportVectorArea(view_, path, useSelection, progress.Reporter());
    } else if (container) {
        ExportRasterArea(view_, path, {.UseSelection = useSelection, .Progress = progress.Reporter()});
    } else {
        // A raster map under any name other than .cx4 ends here, so "area.cx3" and "area.tif" are
        // written by the same function.
        ExportRasterAreaAsTiff(view_, path, useSelection, progress.Reporter());
    }
}

void TMapExporter::SaveImage(const QString& path, bool useSelection) {
    if (!CanSaveImage()) throw ECorvane(CannotSave());
    TExportProgressWindow progress;
    // The picture is written to the device that SaveFile hands over, not to the path directly.
    SaveFile(path, [&](QIODevice& out) { SaveRasterAreaImage(view_, out, useSelection, progress.Reporter()); });
}

QStringList TMapExporter::ExportFilters() const {
    return CanSaveImage() ? QStringList{Cx4Filter(), Cx3Filter(), AllFilesFilter()}
                          : QStringList{Cx4Filter(), AllFilesFilter()};
}

QString TMapExporter::AskAndRun(const QString& title, const QStringList& filters,
                                const std::function<void(const QString& path)>& write) {
    if (!CanExport()) return {};
    // The stored setting is read only while no folder is known here; afterwards the folder last
    // used by this exporter wins.
    if (folder_.isEmpty()) folder_ = ExportFolder.Get();
    const auto chosen = ChooseFileToSave(&view_, {.Title = title, .Filters = filters, .Start = folder_});
    if (!chosen) return {};
    // The filter is found by its text, so it may stand at index 2 for a raster map and at 1 for a
    // vector map. Lists without it, as for bitmaps, give -1.
    const bool anyFile = chosen->FilterIndex == filters.indexOf(AllFilesFilter());
    const QString path = anyFile ? WithDefaultExtension(chosen->Path) : chosen->Path;
    // Remembered before writing, so the next dialog starts in this folder even if the export
    // fails.
    folder_ = QFileInfo(path).absolutePath();
    ExportFolder.Set(folder_);
    try {
        // Refusals thrown by the writing function, such as a wrong extension, are caught below and
        // shown. The caller then gets an empty string, as it does after a cancelled dialog; a path
        // means that the writing function returned normally.
        write(path);
    } catch (const std::bad_alloc&) {
        ShowErrorBox(Translate("G00815", "Selected map area too large. Please, select smaller area."));
        return {};
    } catch (const EFileError& error) {
        // The file as it was before stays.
        ShowErrorBox(Translate("G00860", "Error writing export file.") + "\n\n" + error.Message());
        return {};
    } catch (const ECorvane& error) {
        ShowErrorBox(error.Message());
        return {};
    }
    return path;
}

QString TMapExporter::ExportSelection() {
    return AskAndRun(Translate("G00850", "Export Selection"), ExportFilters(),
                     [this](const QString& path) { ExportArea(path, true); });
}

QString TMapExporter::ExportMap() {
    return AskAndRun(Translate("Export.MapTitle", "Export Map"), ExportFilters(),
                     [this](const QString& path) { ExportMapFile(path); });
}

void TMapExporter::ExportMapFile(const QString& path) {
    const auto* map = view_.HostAs<TMapScrollBox>();
    // A view without a raster map goes this way under any name, so that ExportArea gives the
    // refusal: "area.cx3" for a vector map ends with the CannotExport text.
    if (HasExtension(path, ".cx4") || !map) return ExportArea(path, true);
    if (!map->GetMapRecord()) throw ECorvane(Translate("Export.NoRecord", "The map does not say where it lies."));
    // A map whose picture lies elsewhere than in its file is exported as its picture.
    if (!map->Reader().FileHoldsPicture()) return ExportArea(path, false);
    // Needs a name: an unnamed object would be destroyed at the end of this statement, before the
    // copy starts.
    const THourglass hourglass;
    map->ExportMapCopy(path);
}

namespace {

/// The pictures are bitmaps: a name that says another kind would be a file that lies about what it holds.
const QString& BitmapName(const QString& path) {
    // Called while the argument for SaveImage is formed, so a name such as "chart.png" is refused
    // before any progress window or file is opened.
    if (!HasExtension(path, ".bmp")) {
        throw ECorvane(Format(Translate("Export.BitmapOnly",
                                        "Map pictures are saved as bitmaps: please name the "
                                        "file with the extension .bmp, not %s."),
                              FileNameOf(path)));
    }
    return path;
}

}  // namespace

QString TMapExporter::SaveSelectionImage() {
    // Differs from SaveMapImage in the title and in the flag that limits the picture to the
    // selection.
    return AskAndRun(Translate("Export.SaveSelection", "Save Selection"),
                     {Translate("Export.BmpFilter", "Bitmap Files (*.bmp)")},
                     [this](const QString& path) { SaveImage(BitmapName(path), true); });
}

QString TMapExporter::SaveMapImage() {
    return AskAndRun(Translate("Export.SaveMapImage", "Save Map Image"),
                     {Translate("Export.BmpFilter", "Bitmap Files (*.bmp)")},
                     [this](const QString& path) { SaveImage(BitmapName(path), false); });
}
