#pragma once

#include <functional>
#include <optional>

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

/// The message in which a file ends, so that it and all that would have followed are missing.
struct TGribCut {
    /// Those of its product section, when the file reaches that far and the parameter was wanted.
    std::optional<int> Parameter;
    TDateTime ValidTime = 0;
};

/// Decodes the messages whose parameter is `wanted`, whatever lies between them. Throws ECorvane for another edition,
/// projection or packing, and for a damaged message. A file may end in the middle of a message: that message is left
/// out, and `cut`, when given, says which it was.
std::vector<TCvnGRIBRecord> ReadGribRecords(const QByteArray& file, const std::function<bool(int parameter)>& wanted,
                                            std::optional<TGribCut>* cut = nullptr);
