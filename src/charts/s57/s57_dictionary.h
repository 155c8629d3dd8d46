#pragma once

#include "charts/s57/s57_feature.h"

// The object catalogue in words. A code that it lacks is given as a number.

/// Such as "DEPARE".
QString S57ClassAcronym(S57Class code);
QString S57ClassName(S57Class code);
QString S57AttributeName(S57Attr code);
/// Enumerated values and lists in words, others as they are stored.
QString S57ValueText(const TS57Attribute& attribute);
QString S57AgencyName(int code);
QString S57UsageName(int intendedUsage);
