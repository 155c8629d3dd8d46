#pragma once

#include <QStringList>

class QWidget;

// Links come from imported files too, so no link opens a program, a script or what the desktop would run. `parent`
// owns the viewers.

bool IsWebAddress(const QString& link);

/// Shows a photo, plays a sound, or hands a web address or a harmless document to the desktop. Throws for any other
/// file, and when it cannot be opened.
void OpenLink(const QString& link, QWidget* parent);
/// Shows the photos and sounds that exist; with none, opens the first link.
void OpenWaypointAttachments(const QStringList& links, QWidget* parent);
/// Opens each link of the waypoint whose proximity circle the boat has entered. Where none of them plays a sound or
/// shows a photo, the program sounds its own alarm and shows a notice, which also tells of links that failed.
void RaiseProximityAlarm(const QString& name, const QStringList& links, QWidget* parent);
