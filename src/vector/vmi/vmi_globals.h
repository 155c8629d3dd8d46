#pragma once

/// What holds for every GMF map of the run.
struct TVmiGlobals {
    /// 0x00BBGGRR; red 148, green 186, blue 231.
    int BackgroundColor = 15186580;
    bool IncrementalRendering = false;
    /// Switched by a typed word of the main window: the settings of a GMF map open the map layers window.
    bool AdvancedConfiguration = false;
};

TVmiGlobals& VmiGlobals();
