#pragma once

#include <QString>

/// Shows the error of one item of a transfer of many: OK goes on with the next item, Cancel ends the transfer.
bool ErrorGoesOn(const QString& text);
