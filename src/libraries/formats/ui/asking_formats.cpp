/*
 * Offers the file formats that have to question the user before they can read or write. The
 * functions at the end describe each format and hang the import and export functions on it; these
 * open their dialogs, then pass the answers to the text or shape code. Cancelling a dialog there
 * throws ECancelled, so nothing is read into the libraries or written. The separate export of
 * tracks as shapes has its own save dialog and simply returns. Data can change while a dialog is
 * open, which is why some paths look again at what is left before they write.
 */
#include "libraries/formats/ui/asking_formats.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>

#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "libraries/formats/shapes/shape_writer.h"
#include "libraries/formats/text/text_reader.h"
#include "libraries/formats/text/text_writer.h"
#include "libraries/formats/ui/field_dialogs.h"
#include "libraries/tracks/track.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/stored_text.h"

namespace {

enum class ShapeElement { Lines, Polygons };

// Carries the answer of one shapefile export over to the next as its preset; lines until there is
// one.
const TSetting<ShapeElement> LastShapeElement{"Shape", "Element", ShapeElement::Lines, [](const QString& section) {
                                                  return Settings(R"(Software\Corvane\Generic)").Sub(section);
                                              }};

/// The arrow, over the hourglass of the reading that asks.
bool ExecuteWithArrow(TDialog& dialog) {
    PushCursor(Qt::ArrowCursor);
    // Takes the arrow off again even when the dialog throws, so the cursor stack stays balanced.
    const auto restore = qScopeGuard(PopCursor);
    return dialog.Execute();
}

/// Has the user pick one of a few choices, each an object name and a caption, and gives its index.
int AskChoice(TDialog& dialog, const QString& heading, const std::vector<std::pair<QString, QString>>& choices,
              int preset) {
    QFormLayout* form = dialog.AddForm(heading);
    QButtonGroup group;
    for (const auto& [name, caption] : choices) {
        auto* button = Make<QRadioButton>(&dialog, name, caption);
        // The number of buttons so far becomes the id: 0, 1, 2 in the order of the choices. This
        // is what lets the checked id serve as an index.
        group.addButton(button, group.buttons().size());
        form->addRow(button);
    }
    // The preset must be an index into the choices, as button() gives null for an unknown id. With
    // one button checked from the start in an exclusive group, the result is never -1.
    group.button(preset)->setChecked(true);
    if (!ExecuteWithArrow(dialog)) throw ECancelled();
    return group.checkedId();
}

// Asks only if the request does not name exactly one kind. The captions below must keep the order
// of Kinds, since the answer indexes it: 1 is "A route" and gives DataKind::Routes.
DataKind KindToRead(const TReadRequest& request) {
    constexpr DataKind Kinds[] = {DataKind::Waypoints, DataKind::Routes, DataKind::Tracks};
    for (const DataKind kind : Kinds) {
        if (request.Wanted == kind) return kind;
    }
    TDialog dialog(request.Owner, "ImportKindDialog", FileNameOf(request.Path));
    return Kinds[AskChoice(dialog, Translate("Formats.ImportAs", "Import the lines as"),
                           {{"WaypointsButton", Translate("Formats.AsWaypoints", "Waypoints")},
                            {"RouteButton", Translate("Formats.AsRoute", "A route")},
                            {"TrackButton", Translate("Formats.AsTrack", "A track")}},
                           0)];
}

TExchangeData ImportTextFile(const TReadRequest& request) {
    // Without a window to ask from, the columns cannot be known, so the file is refused as
    // unrecognised.
    if (!request.Owner) throw EBadData(Translate("Formats.Unknown", "The kind of file is not recognised."));
    // Read before any question, so a file that cannot be opened fails before the user has filled
    // in a dialog.
    const QString text = DecodeTextFile(ReadWholeFile(request.Path));
    const DataKind kind = KindToRead(request);
    TImportFieldsDialog dialog(request.Owner, kind);
    if (!ExecuteWithArrow(dialog)) throw ECancelled();
    // Comes after the dialogs, so it covers only the parsing.
    const THourglass hourglass;
    return ReadTextRecords(text, dialog.Layout(), kind);
}

void ExportTextFile(const TWriteRequest& request) {
    const TDataSelection& selection = request.Selection;
    // One kind sets the fields offered: tracks go before routes, and routes before waypoints.
    const DataKind kind = !selection.Tracks.empty()   ? DataKind::Tracks
                          : !selection.Routes.empty() ? DataKind::Routes
                                                      : DataKind::Waypoints;
    TExportFieldsDialog dialog(request.Owner, kind);
    if (!dialog.Execute()) throw ECancelled();
    // What left the libraries while the dialog was open is not written.
    const TDataSelection remaining = request.Remaining();
    // With nothing left the function ends before SaveFile, so a file already at that path stays as
    // it is.
    if (remaining.IsEmpty()) return;
    const THourglass hourglass;
    SaveFile(request.Path, EncodeStoredText(FormatTextRecords(remaining, dialog.Layout())));
}

void ExportShapefile(const TWriteRequest& request) {
    // The records are gathered before the question is put, and it is these that are written.
    const TExchangeData data = request.Selection.Records();
    // Waypoints go out as points, for which there is no choice between lines and polygons to make.
    if (!data.Waypoints.empty()) return WriteShapePoints(request.Path, data.Waypoints);
    TDialog dialog(request.Owner, "ShapeOptionsDialog", Translate("F0606500", "Shape File Options"));
    const bool polygons = AskChoice(dialog, Translate("F0606510", "Save elements as"),
                                    {{"LinesButton", Translate("F0606520", "Lines")},
                                     {"PolygonsButton", Translate("F0606530", "Polygons")}},
                                    LastShapeElement.Get() == ShapeElement::Polygons) == 1;
    LastShapeElement.Set(polygons ? ShapeElement::Polygons : ShapeElement::Lines);
    polygons ? WriteShapePolygons(request.Path, ShapePartsOf(data, {.Rings = true}))
             : WriteShapeLines(request.Path, ShapePartsOf(data));
}

}  // namespace

bool TSaveShapeDlg::Execute() {
    // Owns the controls below and lives until this method returns, so they can still be read once
    // the file dialog has closed.
    QWidget options;
    options.setObjectName("ShapeOptionsPanel");
    auto* row = new QHBoxLayout(&options);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Make<QLabel>(&options, "ElementTypeLabel", "Element Type:"));
    auto* element = Make<QComboBox>(&options, "ElementTypeBox");
    element->addItems({"Lines", "Polygons"});
    element->setCurrentIndex(Polygons ? 1 : 0);
    row->addWidget(element);
    auto* join = Make<QCheckBox>(&options, "JoinSegmentsBox", "Join All Segments");
    join->setChecked(Join);
    row->addWidget(join);
    row->addStretch();
    const auto chosen = ChooseFileToSave(owner_, {.Title = "Export Track to Shape File",
                                                  .Filters = {"Shape Files (*.shp)", "All Files (*.*)"},
                                                  .Extra = &options,
                                                  .AlsoWrites = ShapeCompanions});
    // On cancel the file name and both options keep their earlier values; they are taken over only
    // together.
    if (!chosen) return false;
    fileName_ = chosen->Path;
    Polygons = element->currentIndex() == 1;
    Join = join->isChecked();
    return true;
}

void ExportTracksAsShapes(QWidget* owner, const TDataSelection& tracks) {
    // The organiser's folder may delete tracks while the file is chosen: those are not written.
    const std::vector<QPointer<TCvn3Track>> kept(tracks.Tracks.begin(), tracks.Tracks.end());
    TSaveShapeDlg dialog(owner);
    if (!dialog.Execute()) return;
    TDataSelection remaining;
    for (TCvn3Track* track : kept) {
        // A QPointer turns null when its object is destroyed, so tracks deleted in the meantime
        // drop out here.
        if (track) remaining.Tracks.push_back(track);
    }
    if (remaining.IsEmpty()) return;
    const THourglass hourglass;
    const TShapeSplit split{.Rings = dialog.Polygons, .JoinSegments = dialog.Join};
    // The records are taken only now, so they show the tracks as they are after the dialog.
    const std::vector<TShapePolyline> parts = ShapePartsOf(remaining.Records(), split);
    dialog.Polygons ? WriteShapePolygons(dialog.GetFileName(), parts) : WriteShapeLines(dialog.GetFileName(), parts);
}

TDataFormat FieldTextFormat() {
    return {.Title = Translate("Formats.Text", "Text Files"),
            .Extensions = {".TXT", ".CSV"},
            .Holds = AllDataKinds,
            .Read = ImportTextFile,
            .Write = ExportTextFile,
            .OneLinePerFile = true,
            .CurrentFolderOnly = true,
            .IsFallback = true};
}

TDataFormat ShapefileFormat() {
    // No Read is given, so this format serves for writing only.
    return {.Title = Translate("Formats.Shape", "ESRI Shape Files"),
            .Extensions = {".SHP"},
            .Holds = AllDataKinds,
            .Write = ExportShapefile,
            .OneRoutePerFile = true,
            .AlsoWrites = ShapeCompanions};
}
