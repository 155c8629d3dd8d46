#include "mapview/print/map_printer.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "core/ui/timed_message.h"
#include "core/units/display_settings.h"
#include "mapview/grid/user_layers.h"
#include "mapview/map_view.h"
#include "mapview/print/screen_printout.h"
#include "mapview/print/ui/print_dialogs.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// Wide enough for any printer that a PDF file is later sent to.
constexpr QMarginsF FirstMarginsInMillimetres(10, 10, 10, 10);

QString AskForPdfPath(TCvnMap& view) {
    const auto chosen = ChooseFileToSave(&view, {.Title = Translate("G07430", "Print Map"),
                                                 .Filters = {Translate("Print.PdfFile", "PDF file") + " (*.pdf)"},
                                                 .Start = {}});
    return chosen ? chosen->Path : QString();
}

template <class TPaper>
void PaintPage(QPagedPaintDevice& device, const TPaper& printout) {
    const THourglass hourglass;
    QPainter painter;
    if (painter.begin(&device)) {
        painter.setRenderHint(QPainter::LosslessImageRendering);
        printout.Paint(painter);
        if (painter.end()) return;
    }
    throw ECorvane(Translate("Print.TableFailed", "The printer did not take the page."));
}

template <class TPaper>
void SaveAsPdf(const TPaper& printout, const QPageLayout& layout, int dpi, const QString& path) {
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    QPdfWriter writer(&document);
    writer.setPageLayout(layout);
    writer.setResolution(dpi);
    writer.setTitle(printout.JobTitle());
    PaintPage(writer, printout);
    SaveFile(path, document.data());
}

}  // namespace

TMapPrinter::TMapPrinter(TCvnMap& view) : view_(view) {}

TMapPrinter::~TMapPrinter() = default;

/// The page counts in the screen's units, so that a font in points keeps its size beside icons in pixels. Coordinates
/// are real numbers and pictures have a resolution of their own, so no sharpness is lost.
QPrinter& TMapPrinter::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer_->setPageMargins(FirstMarginsInMillimetres, QPageLayout::Millimeter);
    }
    return *printer_;
}

TPrintPage TMapPrinter::Page() {
    return TPrintPage::Of(Printer().pageLayout(), Printer().resolution());
}

void TMapPrinter::PrintWithDialog(bool visibleArea, bool gridVisible) {
    if (!view_.HasMap()) return;
    map_ = &view_.Host();
    if (!view_.Host().PrintsAsImage()) return PrintVector();
    const bool raster = view_.Host().IsRaster();
    if (raster && !view_.HasSelection() && HasExtension(view_.GetMapFileName(), ".rik")) {
        QApplication::beep();
        ShowMessageBox(Translate("G00810", "No Area Selected!"), MessageKind::Error, QMessageBox::Cancel);
        return;
    }
    PrintRaster(visibleArea && !view_.HasSelection() ? TPrintArea::Visible(view_) : TPrintArea::Selected(view_),
                gridVisible && (view_.GetMapRecord() || !raster));
}

void TMapPrinter::PrintRaster(const TPrintArea& area, bool withGrid) {
    const auto anyGrid = withGrid ? std::optional(TPrintGridOptions{}) : std::nullopt;
    TCvnPrintDlg dialog(&view_, Printer(), [&] { return TPrintout(view_, area, Page(), {.Grid = anyGrid}).Scale(); });
    if (!dialog.Execute()) return;
    TPrintOptions options = dialog.Options();
    options.Grid = anyGrid;
    if (withGrid) options.Grid = AskForGrid(TPrintout(view_, area, Page(), options).OnPage());
    Send(area, options);
}

void TMapPrinter::PrintVector() {
    const TPrintArea visible = TPrintArea::Visible(view_);
    // A kind that cannot draw itself on a page goes to the printer at once, as the window shows it.
    if (!view_.Host().PrintsOnPage()) {
        UsePdfWithoutPrinter();
        return Send(visible, {.Draft = true});
    }
    const TPrintArea selected = TPrintArea::Selected(view_);
    // Each printout starts without an override, the field offering the scale that fits the page.
    TVectorPrintDlg dialog(&view_, Printer(), -1, TPrintout(view_, selected, Page(), {}).Scale(),
                           view_.Host().PrintsDrafts());
    if (!dialog.Execute()) return;
    const TPrintOptions options = dialog.Options();
    Send(options.Draft ? visible : selected, options);
}

std::optional<TPrintGridOptions> TMapPrinter::AskForGrid(const TMapProjection& onPage) {
    const DisplayGrid grid = GridLinesGridCode();
    const double spacing =
        DistanceUnits.Get() == TUnitSystem::Metric ? TGridSpacingDlg::UsualSpacing() : PaperMetresPerInch;
    double interval = 0;
    try {
        interval = TPrintGrid(onPage, {.Grid = grid, .MinSpacing = spacing}).Lines().Interval();
    } catch (const ECorvane&) {
        return {};
    }
    // The interval that the user chose for the screen's grid is offered for the paper's too.
    const int screenInterval = (grid == DisplayGrid::LatLong ? LLGridInterval : MetricGridInterval).Get();
    if (screenInterval > 0) interval = screenInterval;
    TGridSpacingDlg dialog(&view_, grid, interval);
    return dialog.Execute() ? std::optional(dialog.Options()) : std::nullopt;
}

void TMapPrinter::Print(bool gridVisible) {
    if (!view_.HasMap()) return;
    if (!view_.Host().IsRaster()) return PrintWindowAsSelection(gridVisible);
    UsePdfWithoutPrinter();
    const bool toFile = Printer().outputFormat() == QPrinter::PdfFormat;
    const QString path = toFile ? AskForPdfPath(view_) : QString();
    if (toFile && path.isEmpty()) return;
    ShowTimedMessage(&view_, Translate("G00840", "Printing Map."));
    const TScreenPrintout printout(view_, Page());
    if (toFile) return SaveAsPdf(printout, Printer().pageLayout(), Printer().resolution(), path);
    Printer().setDocName(printout.JobTitle());
    PaintPage(Printer(), printout);
}

/// Without a printer of the system's, the page goes to a file.
void TMapPrinter::UsePdfWithoutPrinter() {
    if (Printer().outputFormat() == QPrinter::NativeFormat && !Printer().isValid())
        Printer().setOutputFormat(QPrinter::PdfFormat);
}

void TMapPrinter::PrintWindowAsSelection(bool gridVisible) {
    const bool hadSelection = view_.HasSelection();
    const TLatLong first = hadSelection ? view_.GetSelectionCorner(0) : TLatLong{};
    const TLatLong second = hadSelection ? view_.GetSelectionCorner(1) : TLatLong{};
    const auto putBack = qScopeGuard([&] { view_.SetSelection(first, second); });
    const TMapProjection window = view_.Projection();
    const auto northWest = window.ToLatLon(window.Viewport().topLeft());
    const auto southEast = window.ToLatLon(window.Viewport().bottomRight());
    // South-west first and north-east second, as the view keeps the corners of a vector map.
    if (northWest && southEast) {
        view_.SetSelection({southEast->Latitude, northWest->Longitude}, {northWest->Latitude, southEast->Longitude});
    }
    PrintWithDialog(false, gridVisible);
}

void TMapPrinter::Send(const TPrintArea& area, const TPrintOptions& options) {
    const bool toFile = Printer().outputFormat() == QPrinter::PdfFormat;
    const QString path = toFile ? AskForPdfPath(view_) : QString();
    if (toFile && path.isEmpty()) return;
    // A moving vessel may have brought up another map while the user was being asked.
    if (map_ != &view_.Host())
        throw ECorvane(Translate("Print.MapChanged", "Another map has been opened. Nothing was printed."));

    ShowTimedMessage(&view_, Translate("G00840", "Printing Map."));
    const TPrintout printout(view_, area, Page(), options);
    if (toFile) return SavePrintoutAsPdf(printout, Printer().pageLayout(), Printer().resolution(), path);
    Printer().setDocName(printout.JobTitle());
    PaintPage(Printer(), printout);
}

void SavePrintoutAsPdf(const TPrintout& printout, const QPageLayout& layout, int dpi, const QString& path) {
    SaveAsPdf(printout, layout, dpi, path);
}
