#pragma once

#include <QDialog>
#include <QMessageBox>

#include <deque>
#include <functional>

/// Plays the user at the modal windows that a test is about to open, in the order given. A window that no step
/// expects is dismissed and fails the test, and so does a step that is left over. Without a script every modal window
/// is unexpected. A window that blocks without `exec`, such as a progress window, is left alone.
class TDialogScript {
public:
    TDialogScript();
    ~TDialogScript();

    /// A message box whose text contains `text`.
    TDialogScript& Message(const QString& text, QMessageBox::StandardButton answer = QMessageBox::Ok);
    /// A message box that comes from a timer of its own, and so may come before the steps queued ahead of it.
    TDialogScript& MessageInAnyOrder(const QString& text);
    /// A file dialog. The filter whose text contains `filter` is chosen first, and then `fill` works the dialog.
    TDialogScript& File(const QString& path, const QString& filter = {}, std::function<void(QDialog&)> fill = {});
    TDialogScript& Files(const QStringList& paths);
    /// The dialog of that object name: `fill` works it, and OK is pressed unless `fill` closed it.
    TDialogScript& Accept(const QString& objectName, std::function<void(QDialog&)> fill = {});
    /// The same, but Cancel is pressed.
    TDialogScript& Reject(const QString& objectName, std::function<void(QDialog&)> look = {});
    /// The same, but `work` itself sees to it that the dialog closes, now or later.
    TDialogScript& Handle(const QString& objectName, std::function<void(QDialog&)> work);
    /// A window of that object name that is no dialog but is shown modally, with an event loop of its own, such as
    /// the map library for a pick: `work` sees to it that it closes.
    TDialogScript& Modal(const QString& objectName, std::function<void(QWidget&)> work);

    bool Finished() const { return steps_.empty(); }

    /// Called once by the test program's main.
    static void Install();

private:
    struct TStep {
        QString Description;
        std::function<bool(QWidget&)> Expects;
        std::function<void(QWidget&)> Play;
        bool AnyOrder = false;
    };

    static void Answer(QWidget& window);

    std::deque<TStep> steps_;
    TDialogScript* outer_;
};
