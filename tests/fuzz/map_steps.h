#pragma once

class TCvnBaseMap;

/// What a user does with a raster map that has opened: looks at its size and place, scrolls to a corner and to the
/// middle, and sees its overview. Checks that each answer fits the map.
void ExerciseMap(TCvnBaseMap& map);
