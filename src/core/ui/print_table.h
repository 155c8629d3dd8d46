#pragma once

#include <QFont>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;

struct TCvnPrintTable {
    QString Title;
    QStringList Headings;
    std::vector<QStringList> Rows;
    /// By column; a column without an entry is left-aligned.
    std::vector<bool> RightAligned;
};

/// Prints on a QPrinter or QPdfWriter and gives the number of pages, 0 when there are no rows or none fits a page.
/// A table that is wider than the page is made smaller. Throws ECorvane when the printer does not start.
int PrintTable(QPagedPaintDevice& printer, const TCvnPrintTable& table, const QFont& bodyFont, const QFont& headingFont,
               bool shaded);
