#pragma once

/// From now on the text field that has the focus shows its caret in the colour of its text, blinking as Qt's own
/// would. Qt draws a caret as the inverse of the field under it, which by night is almost white, so the look's style
/// makes Qt's own caret of no width.
void DrawTextCaretsInTextColour();
