#pragma once

#include <string>

#include "core/types.h"

/// In the units of the message.
struct TAisReport {
    int Mmsi = 0;
    TLatLong Position;
    double Knots = 0;
    double Course = 0;
    int Heading = 511;
    int Turn = -128;
    bool ClassB = false;
    const char* Address = "AIVDM";
};

/// Message 1 or 18, with its line end.
std::string AisSentence(const TAisReport& report);
