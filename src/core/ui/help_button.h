#pragma once

class QWidget;
class TDialog;

/// Gives the dialog a button that opens the guide at a topic, and makes F1 in it open the same.
void AddHelpButton(TDialog& dialog, int helpContext);

/// Says at which topic F1 opens the guide in the widget and in all inside it that say none of their own: a window, or
/// a page of one.
void SetHelpContext(QWidget& widget, int helpContext);
/// The topic of the nearest of the widget and its parents that has one; 0 where none has.
int HelpContextOf(const QWidget* widget);
