#pragma once

#include <functional>

#include "marine/grib/grib_grid.h"
#include "platform/date_time.h"

/// One message of GRIB edition 1, in the file's own codes and units.
struct TCvnGRIBRecord {
    int Parameter = 0;
    /// The three octets of the level's kind and value.
    int Level = 0;
    TDateTime ReferenceTime = 0;
    TDateTime ValidTime = 0;
    /// Empty when the message describes no grid. Cells for which the data ends too soon are missing.
    TGribGrid Grid;
};

/// Decodes the messages whose parameter is `wanted`, whatever lies between them. Throws ECorvane for another edition,
/// projection or packing, and for a damaged message. A file may end in the middle of a message after others: that
/// message is left out, and `cutShort`, when given, is set.
std::vector<TCvnGRIBRecord> ReadGribRecords(const QByteArray& file, const std::function<bool(int parameter)>& wanted,
                                            bool* cutShort = nullptr);
