#pragma once

#include <QString>

/// The English names of the built-in type codes, by kind (0 area, 1 line, 2 point), type and subtype.
QString ImgCodeName(int kind, int type, int subtype);
