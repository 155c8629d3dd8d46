#pragma once

#include <QStringList>

class QWidget;

// Links come from imported files too, so only `OpenLink` opens what might be a program. `parent` owns the viewers.

bool IsWebAddress(const QString& link);

/// The user asked for this very link. Throws when it cannot be opened.
void OpenLink(const QString& link, QWidget* parent);
/// Shows the photos and sounds that exist; with none, opens the first link.
void OpenWaypointAttachments(const QStringList& links, QWidget* parent);
/// Opens each link of the waypoint whose proximity circle the boat has entered. Where none of them plays a sound or
/// shows a photo, the program sounds its own alarm and shows a notice, which also tells of links that failed.
void RaiseProximityAlarm(const QString& name, const QStringList& links, QWidget* parent);
