#pragma once

#include <memory>

#include "elevation/data/elevation_sources.h"
#include "elevation/data/reader_libraries.h"
#include "platform/paths.h"

/// The kind that reads a file by its name; `None` for a file that no reader takes.
inline SourceKind SourceKindOf(const QString& path) {
    const QString upper = path.toUpper();
    const QString extension = ExtensionOf(path).toUpper();
    if (upper.endsWith(".TAR.GZ") || upper.endsWith("_TAR.GZ") || upper.endsWith("CATD.DDF") || extension == ".CED") {
        return SourceKind::Sdts;
    }
    if (extension == ".DEM" || (extension.isEmpty() && IsValidDemFile(path))) return SourceKind::Dem;
    if (extension.startsWith(".DT") && extension.size() == 4 && QStringLiteral("012").contains(extension[3])) {
        return SourceKind::Dted;
    }
    if (extension == ".HGT" || extension == ".HGZ" || extension == ".GRD" || extension == ".ASC" ||
        extension == ".BIL") {
        return SourceKind::Bil;
    }
    return SourceKind::None;
}

/// Opens one data set for a quick look, with the program's own readers and without the source list: what the probe
/// and the sample checks read. Null when no reader takes it.
inline std::unique_ptr<TElevHeader> OpenElevationSource(const QString& path) {
    const SourceKind kind = SourceKindOf(path);
    if (kind == SourceKind::Dted) {
        // A single cell stands for the folder that holds it, and the last digit of its extension is the level.
        auto dted = std::make_unique<TDtedElevHeader>();
        dted->FileName = path;
        dted->QuadName = ExtensionOf(path).right(1);
        dted->Units = 2;
        if (!dted->Open()) return nullptr;
        return dted;
    }
    if (kind == SourceKind::Sdts) {
        auto sdts = std::make_unique<TSdtsElevHeader>();
        if (!sdts->ReadHeader(path)) return nullptr;
        const int handle = path.toLower().endsWith(".ced") ? SDTSOpenElevFile(path) : SDTSOpen(path);
        if (handle <= 0) return nullptr;
        sdts->Handle = handle;
        return sdts;
    }
    auto header = CreateElevHeader(kind);
    if (!header || !header->ReadHeader(path) || !header->Open()) return nullptr;
    return header;
}
