#pragma once

class QString;
class TBSBKappHeader;

/// Fills `header` from the text that leads a KAP file. Throws EBadData for a bad number that the chart depends on.
void ParseKappText(const QString& text, TBSBKappHeader& header);
