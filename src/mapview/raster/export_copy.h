#pragma once

#include <QString>

class TCvnMapInfo;

/// Saves the record's file with the record behind it, as a CX3 export. Throws, and touches nothing, when that file is
/// missing or is the target itself.
void ExportMapCopy(const TCvnMapInfo& record, const QString& target);
