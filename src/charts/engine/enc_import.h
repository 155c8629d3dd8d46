#pragma once

#include <functional>
#include <optional>

#include "maprecord/map_info.h"

/// The answers to the question about a cell with flaws.
enum class EncFlawAnswer { Yes, No, Cancel, NoToAll, YesToAll };

/// What the import of a set of cells asks and tells while it reads them.
struct TEncImportCalls {
    /// Whether to take a cell with flaws despite them. Asked until the user answers for all cells; without it such
    /// cells are taken.
    std::function<EncFlawAnswer(const QString& cell)> AskAboutFlaws;
    /// Before the cell at `index` is read.
    std::function<void(const QString& cell, int index)> Reading;
};

struct TEncImport {
    /// The collection of the cells that were taken; none when the user cancelled or no cell was taken.
    std::optional<TCvnMapInfo> Record;
    /// One message for each cell that could not be read, naming it.
    QStringList Errors;
    bool Cancelled = false;
};

/// Reads ENC cells into one collection record, named `name` or else after the first cell. A cell that cannot be read
/// is named in the errors and keeps none of the others out.
TEncImport ImportEncCollection(const QStringList& cells, const QString& name, const TEncImportCalls& calls);

/// The question about a cell with flaws.
QString EncFlawQuestion(const QString& cell);
