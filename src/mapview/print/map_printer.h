#pragma once

#include <QPointer>

#include <memory>

#include "mapview/print/printout.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class TMapHost;

/// Prints the view's map, and keeps the user's printer and paper from one printout to the next.
class TMapPrinter {
public:
    explicit TMapPrinter(TCvnMap& view);
    ~TMapPrinter();

    /// Asks how, and prints the selection; a vector map that cannot draw itself on a page is printed at once as the
    /// window shows it. Without one it prints what the window shows, or the whole of a raster map
    /// when `visibleArea` is off. `gridVisible` offers a map that prints as an image a labelled grid.
    void PrintWithDialog(bool visibleArea, bool gridVisible);
    /// Prints what the window shows, on the printer chosen last, without asking. A map that is not a raster map goes
    /// through the dialog with the window as the selected area.
    void Print(bool gridVisible);

private:
    QPrinter& Printer();
    TPrintPage Page();
    void PrintRaster(const TPrintArea& area, bool withGrid);
    void PrintVector();
    void PrintWindowAsSelection(bool gridVisible);
    void UsePdfWithoutPrinter();
    std::optional<TPrintGridOptions> AskForGrid(const TMapProjection& onPage);
    void Send(const TPrintArea& area, const TPrintOptions& options);

    TCvnMap& view_;
    /// The map that the user asked to print.
    QPointer<TMapHost> map_;
    /// Made on first use, since that asks the print service for its printers.
    std::unique_ptr<QPrinter> printer_;
};

/// Writes a printout that was laid out for `TPrintPage::Of(layout, dpi)`.
void SavePrintoutAsPdf(const TPrintout& printout, const QPageLayout& layout, int dpi, const QString& path);
