#pragma once

#include <QRect>

class QWidget;

/// What a window remembers while it is held at a screen edge. Pixels.
struct TSnapState {
    /// Where the window would be without the snapping: the movement that the edge swallowed gathers here.
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    /// How near an edge pulls the window onto it; 0 stands for 10.
    int Distance = 0;
    bool SnappedHorizontally = false;
    bool SnappedVertically = false;
};

/// Moves the proposed frame of a window that is being dragged onto the edge of a screen of size `screen` that it has
/// come nearer than the snap distance, and lets it go once the swallowed movement reaches that distance. The right
/// edge goes before the left, the top before the bottom.
void SnapFormToScreenEdges(QRect& proposed, TSnapState& state, QSize screen);

/// Makes the top-level `window` snap to the edges of the primary screen when it is moved. Where the window system does
/// not let a program place its own windows (Wayland), the window is left to it.
void SnapToScreenEdges(QWidget& window);
