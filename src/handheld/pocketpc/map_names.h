#pragma once

#include <QString>

// Names of maps on their way to a Pocket PC. Characters above 127 are always kept.

/// For the main memory: drops control characters and $ * ; ? \, turns / : | into '_', and trims.
QString CleanMapFileName(const QString& name);
/// For a memory card: as `CleanMapFileName`, then at most 31 characters, trimmed again.
QString CleanMapFileName31(const QString& name);
/// What the export dialog proposes: control characters and $ * : ; ? \ | become '-'.
QString DashMapName(const QString& name);
/// What the export dialog takes: trimmed, then control characters and $ * / : ; ? \ | become '_'.
QString CleanExportMapName(const QString& name);
