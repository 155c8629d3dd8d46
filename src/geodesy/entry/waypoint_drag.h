#pragma once

class QMimeData;
class TCvnBaseWaypoint;

/// Lets location edits take the drag: a list of waypoints calls this on the data of its drags, with the waypoint of
/// the selected row, which must outlive the drag.
void SetDraggedWaypoint(QMimeData& data, const TCvnBaseWaypoint& waypoint);
/// Null for any other drag, and for one from another process.
const TCvnBaseWaypoint* DraggedWaypoint(const QMimeData& data);
