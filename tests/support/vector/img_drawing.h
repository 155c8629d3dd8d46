#pragma once

class QPainter;
class TGarminImgFile;
class TMapProjection;

/// One map drawn alone onto one painter, by the steps that the map list takes for each of its maps: the level, the
/// map's land when the level has anything to draw, then every phase, with the labels into the file's `ScreenLabels`.
/// Gives whether anything was drawn.
bool DrawImgMap(TGarminImgFile& file, QPainter& painter, int level, const TMapProjection& projection, double scale);
