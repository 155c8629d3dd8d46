#pragma once

class TDialog;

/// Gives the dialog a button that opens the guide at a topic.
void AddHelpButton(TDialog& dialog, int helpContext);
