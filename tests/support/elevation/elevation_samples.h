#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "core/types.h"

/// A sample of the elevation folder; a zipped one is unpacked below HOME and its inner file given.
QString ElevationSample(const QString& name);

/// One post of the samples' expected values: its position and height.
struct TExpectedPost {
    TLatLong Position;
    double Height = 0;
};
std::vector<TExpectedPost> ExpectedPosts(const QString& sample);
