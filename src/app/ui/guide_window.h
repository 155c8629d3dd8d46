#pragma once

/// Opens the user's guide at the section of a help topic, or at its start. It lies over the active window, so that it
/// can be read beside a modal dialog.
void ShowGuide(int helpContext);
