/*
 * Prints a table over as many pages as its rows need, with a frame, title, time and page number on
 * each. The printer class first measures every cell, then derives one scale that fits the full
 * width of the table into the page. The number of rows per page follows from that scale, so
 * measuring has to come before paging. PrintTable then walks the pages, painting the frame in
 * device units and the rows in scaled ones.
 */
#include "core/ui/print_table.h"

#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include "core/translate.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace {

constexpr int RowsPerBand = 4;
constexpr QColor BandColor(0xF0, 0xF0, 0xF0);

// Keeps a reference to the table, which must outlive it. Lengths are in device units, except that
// the widths and heights of cells are measured before scaling.
class TTablePrinter {
public:
    TTablePrinter(QPagedPaintDevice& printer, const TCvnPrintTable& table, const QFont& body, const QFont& heading)
        : table_(table), bodyFont_(body, &printer), headingFont_(heading, &printer), inch_(printer.logicalDpiX()) {
        // The fonts are bound to the printer above, so their metrics are in the same units as this
        // rectangle. The frame lies half an inch inside it, and the cells a further quarter inch
        // in at the left, top and right.
        const QRectF page(0, 0, printer.width(), printer.height());
        border_ = page.adjusted(inch_ / 2, inch_ / 2, -inch_ / 2, -inch_ / 2);
        area_ = border_.adjusted(inch_ / 4, inch_ / 4, -inch_ / 4, 0);
        MeasureColumns();
    }

    int RowsPerPage() const {
        // Dividing by the scale turns the height into the units the rows are measured in: 900 at
        // scale 0.75 holds 1200. Two heading heights go to the heading and the gap below it, as in
        // PaintRows, and one row is left free at the bottom. The result can be zero or negative on
        // a tiny page.
        return static_cast<int>((area_.height() / scale_ - 2 * headingHeight_) / rowHeight_) - 1;
    }

    void PaintFrame(QPainter& painter, int page, int pageCount) const {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(border_);
        painter.setFont(bodyFont_);
        const QRectF above(border_.left(), 0, border_.width(), border_.top());
        const QDateTime now = ToQDateTime(NowLocal());
        painter.drawText(above, Qt::AlignLeft | Qt::AlignBottom, table_.Title);
        painter.drawText(above, Qt::AlignRight | Qt::AlignBottom, QLocale().toString(now, QLocale::ShortFormat));
        painter.drawText(above.translated(0, border_.bottom() + inch_ / 10), Qt::AlignRight | Qt::AlignTop,
                         Format(Translate("G00650", "%d of %d"), page + 1, pageCount));
    }

    void PaintRows(QPainter& painter, std::span<const QStringList> rows, bool shaded) const {
        painter.save();
        painter.translate(area_.topLeft());
        // From here to the restore, coordinates are unscaled table units, so the measured widths
        // and heights can be used as they are.
        painter.scale(scale_, scale_);
        painter.setFont(headingFont_);
        PaintCells(painter, table_.Headings, 0, true);
        painter.setFont(bodyFont_);
        for (int row = 0; row < std::ssize(rows); ++row) {
            const double top = 2 * headingHeight_ + row * rowHeight_;
            // Bands count from the top of each page: rows 0 to 3 stay white, 4 to 7 are shaded, 8
            // to 11 are white again.
            if (shaded && row / RowsPerBand % 2 == 1) {
                painter.fillRect(QRectF(0, top, area_.width() / scale_, rowHeight_), BandColor);
            }
            PaintCells(painter, rows[row], top, false);
        }
        painter.restore();
    }

private:
    /// Widens the columns for these cells and gives the height of the tallest.
    double Measure(const QStringList& cells, const QFontMetricsF& metrics) {
        // Rows may differ in length; the widths grow to the longest, so PaintCells finds an entry
        // for every cell.
        widths_.resize(std::max<std::size_t>(widths_.size(), cells.size()));
        double height = metrics.height();
        for (int column = 0; column < cells.size(); ++column) {
            const QSizeF size = metrics.size(0, cells[column]);
            widths_[column] = std::max(widths_[column], size.width());
            height = std::max(height, size.height());
        }
        return height;
    }

    void MeasureColumns() {
        headingHeight_ = Measure(table_.Headings, QFontMetricsF(headingFont_));
        const QFontMetricsF body(bodyFont_);
        for (const QStringList& row : table_.Rows) rowHeight_ = std::max(rowHeight_, Measure(row, body));
        // Starts one gap short because the loop adds a gap after every column, the last included.
        // With a gap of 150, columns of 400 and 500 give 1050.
        double width = -ColumnGap();
        for (const double column : widths_) width += column + ColumnGap();
        // Only ever shrinks; a table narrower than the page keeps its size.
        if (area_.width() > 0 && width > area_.width()) scale_ = area_.width() / width;
    }

    double ColumnGap() const { return inch_ / 4; }

    void PaintCells(QPainter& painter, const QStringList& cells, double top, bool isHeading) const {
        double left = 0;
        for (int column = 0; column < cells.size(); ++column) {
            // Columns beyond the end of the alignment list are set left.
            const bool right = column < std::ssize(table_.RightAligned) && table_.RightAligned[column];
            const Qt::Alignment side = isHeading ? Qt::AlignHCenter : right ? Qt::AlignRight : Qt::AlignLeft;
            painter.drawText(QRectF(left, top, widths_[column], rowHeight_), side.toInt() | Qt::TextDontClip,
                             cells[column]);
            left += widths_[column] + ColumnGap();
        }
    }

    const TCvnPrintTable& table_;
    QFont bodyFont_;
    QFont headingFont_;
    double inch_;
    QRectF border_;
    QRectF area_;
    std::vector<double> widths_;
    double headingHeight_ = 0;
    // Starts at 1 so that RowsPerPage has a nonzero divisor for a table without rows.
    double rowHeight_ = 1;
    double scale_ = 1;
};

}  // namespace

int PrintTable(QPagedPaintDevice& printer, const TCvnPrintTable& table, const QFont& bodyFont, const QFont& headingFont,
               bool shaded) {
    const TTablePrinter pages(printer, table, bodyFont, headingFont);
    const int rowsPerPage = pages.RowsPerPage();
    const int rowCount = static_cast<int>(table.Rows.size());
    // Nothing has been sent to the printer yet, so a result of 0 means that no page was begun.
    if (rowsPerPage <= 0 || rowCount == 0) return 0;

    // Rounds up: 45 rows at 20 a page make 3 pages, the last starting at row 40 with 5 rows.
    const int pageCount = (rowCount + rowsPerPage - 1) / rowsPerPage;
    QPainter painter;
    for (int page = 0; page < pageCount; ++page) {
        // Beginning the painter already provides the first page; asking for a new one there would
        // leave a blank sheet in front.
        if (!(page == 0 ? painter.begin(&printer) : printer.newPage())) {
            throw ECorvane(Translate("Print.TableFailed", "The printer did not take the page."));
        }
        const int first = page * rowsPerPage;
        pages.PaintFrame(painter, page, pageCount);
        pages.PaintRows(painter, std::span(table.Rows).subspan(first, std::min(rowsPerPage, rowCount - first)), shaded);
    }
    return pageCount;
}
