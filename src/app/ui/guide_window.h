#pragma once

#include <QString>

/// Opens the user's guide at the section of a help topic, or at its start. It lies over the active window, so that it
/// can be read beside a modal dialog.
void ShowGuide(int helpContext);

/// The name of the guide's section that serves a help topic.
QString GuideSectionOf(int helpContext);

/// Makes F1 open the guide at the topic of the window or page in hand, in every window of the program, modal dialogs
/// too.
void InstallHelpKey();
