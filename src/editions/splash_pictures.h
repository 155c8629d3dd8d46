#pragma once

#include <QColor>

/// The colour of the body of the lake-chart editions' 3D camera marker.
inline const QColor LakeCameraBody{20, 50, 140};

/// Makes the pictures of the editions' splash screens, and of their own 3D camera marker, known by their names. Safe
/// to call more than once.
void RegisterEditionSplashPictures();
