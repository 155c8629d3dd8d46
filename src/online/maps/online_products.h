#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

/// The four online topographic products. 0 is no product.
enum class MarrowbyProduct : std::uint8_t { None = 0, Us = 1, Ca = 2, Sv = 3, De = 4 };

/// The map library's top folder of the online maps: "Corvane Marrowby Maps" while the library has a folder of that
/// older name, else "Corvane Quen-Link Maps".
QString OnlineFolderName();
/// Chooses the name for a library whose top folders have these names.
void SetOnlineFolderName(const QStringList& topFolders);

/// "US", "CA", "SV" or "DE"; any number but 2, 3 and 4 gives "US".
QString ProductCode(int product);
/// "USA Topo Map" and its siblings; other numbers give an empty text.
QString ProductName(int product);
/// The code of a display name; another name gives an empty text.
QString ProductCodeOfName(const QString& name);
/// "MARROWBY:US" and its siblings.
QString ProductMapId(int product);
/// The product of a map id such as "MARROWBY:DE"; 0 for any other text.
int MarrowbyProductOfMapId(const QString& mapId);
/// The first product whose coverage holds the position (degrees, WGS 84), 0 when none does.
int FindMarrowbyProductAt(double latitude, double longitude);
