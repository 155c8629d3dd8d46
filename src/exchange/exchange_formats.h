#pragma once

class TDataFormats;

/// GPX, Swiss map overlays, KML and KMZ.
void AddExchangeFormats(TDataFormats& formats);
