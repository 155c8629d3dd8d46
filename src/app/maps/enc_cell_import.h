#pragma once

#include <QStringList>

#include "charts/engine/enc_import.h"

class QWidget;

/// Reads ENC cells into one collection as the library imports them, in a progress window over `parent`: a cell with
/// flaws is asked about until the user answers for all cells, and the cells that could not be read are listed in one
/// box. After a Cancel in the question nothing is listed and there is no record. The library is left to the caller.
TEncImport ReadEncCollection(QWidget* parent, const QStringList& cells, const QString& name);
