#pragma once

class QMainWindow;
class TCommandRegistry;

/// Builds the menu bar and both tool bars from the commands that the features added.
void BuildMenusAndToolBars(QMainWindow& window, TCommandRegistry& commands);
