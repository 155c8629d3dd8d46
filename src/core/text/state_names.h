#pragma once

#include <QString>

/// The full name for the two-letter code of a US state or Canadian province; any other text comes back trimmed.
QString ExpandStateAbbreviation(const QString& text);
