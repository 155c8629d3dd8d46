#pragma once

#include <span>

#include "core/translate.h"
#include "geodesy/projections/formulas/formulas.h"

/// How one member of `TProjectionParams` is stored.
enum class ParamField {
    OriginLatitude,
    Meridian,
    Parallel1,
    Parallel2,
    Scale,
    Easting,
    Northing,
    Zone,
    Row,
    South,
    FrenchZone
};

struct TStoredParam {
    ParamField Field;
    const char* XmlName;
};

/// All that tells one type of projection from another.
struct TProjectionTypeInfo {
    ProjectionType Type;
    TText DisplayName;
    TFormulas (*MakeFormulas)(const TFormulaInputs&);
    /// In the order of the parameter block.
    std::span<const TStoredParam> Params = {};
    /// Where it differs from the English display name.
    const char* FileName = nullptr;
    bool HonoursDateLine = false;
    /// Parameters that a new projection has without being given any.
    std::optional<TProjectionParams> InitialParams = {};
    TDatum (*InitialDatum)() = nullptr;
};

/// Null for a code that is no type.
const TProjectionTypeInfo* FindProjectionType(ProjectionType type);
