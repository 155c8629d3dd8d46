/*
 * Queues the answers a test expects to give and plays them when modal windows appear. An event
 * filter on the application notices each modal window as it is shown and, once that window's own
 * event loop runs, hands it to Answer, which picks a step from the current script. A step pairs a
 * test of the window with the work to do on it. Failures inside a step are thrown or recorded, and
 * a window whose step throws is closed so that the test does not hang.
 */
#include "support/dialog_script.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

// The innermost living script. Each script keeps the one before it and puts it back when
// destroyed, so scripts must end in the reverse order of their creation.
TDialogScript* CurrentScript = nullptr;

class TDialogWatcher : public QObject {
public:
    TDialogWatcher(void (*answer)(QWidget&)) : QObject(qApp), answer_(answer) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Spontaneous show events come from the window system, as when a window is restored, and
        // must not use up a second step.
        if (event->type() != QEvent::Show || event->spontaneous()) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && window->isWindow() && window->isModal()) {
            // Only a window that runs an event loop of its own waits for an answer.
            const QPointer<QWidget> shown(window);
            // The show event comes before exec starts its loop, so the check waits for a zero
            // timer. A dialog shown at loop level 1 by exec is met at level 2 and answered; one
            // merely shown is met at level 1 and left alone.
            QTimer::singleShot(0, window, [this, shown, level = QThread::currentThread()->loopLevel()] {
                if (shown && shown->isVisible() && QThread::currentThread()->loopLevel() > level) answer_(*shown);
            });
        }
        return false;
    }

private:
    void (*answer_)(QWidget&);
};

QString Describe(const QWidget& window) {
    const auto* box = qobject_cast<const QMessageBox*>(&window);
    return box ? "message \"" + box->text() + '"' : "window " + window.objectName();
}

bool IsFileDialog(QWidget& window) {
    return qobject_cast<QFileDialog*>(&window);
}

/// A step of a dialog, which no other window meets.
std::function<void(QWidget&)> OnDialog(std::function<void(QDialog&)> play) {
    // The cast is unchecked, so the step's Expects must accept nothing but a QDialog.
    return [play = std::move(play)](QWidget& window) { play(static_cast<QDialog&>(window)); };
}

void TypeFileNames(QDialog& dialog, const QString& folder, const QString& names) {
    static_cast<QFileDialog&>(dialog).setDirectory(folder);
    // This line edit belongs to Qt's own file dialog; a native one does not have it.
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    // Unblocked, the dialog would select those of the files that it has listed so far, and then give only them.
    const QSignalBlocker quiet(edit);
    edit->setText(names);
    dialog.accept();
}

void ChooseFilter(QFileDialog& dialog, const QString& text) {
    const QStringList matching = dialog.nameFilters().filter(text, Qt::CaseInsensitive);
    ASSERT_FALSE(matching.isEmpty()) << "No filter has " << qPrintable(text);
    dialog.selectNameFilter(matching.front());
}

}  // namespace

TDialogScript::TDialogScript() : outer_(std::exchange(CurrentScript, this)) {}

TDialogScript::~TDialogScript() {
    CurrentScript = outer_;
    // A skipped test leaves early, so its remaining steps are no failure.
    if (testing::Test::IsSkipped()) return;
    for (const TStep& step : steps_) ADD_FAILURE() << "Never shown: " << qPrintable(step.Description);
}

TDialogScript& TDialogScript::Message(const QString& text, QMessageBox::StandardButton answer) {
    const auto expects = [text](QWidget& dialog) {
        const auto* box = qobject_cast<QMessageBox*>(&dialog);
        return box && box->text().contains(text);
    };
    const auto press = [answer](QDialog& dialog) {
        // A click makes exec return this very button, which a plain accept would not.
        if (QAbstractButton* button = static_cast<QMessageBox&>(dialog).button(answer)) return button->click();
        ADD_FAILURE() << "The " << qPrintable(Describe(dialog)) << " lacks the button to press";
        dialog.reject();
    };
    steps_.push_back({"message \"" + text + '"', expects, OnDialog(press)});
    return *this;
}

// Lets Answer look past this step while it waits, as long as the steps ahead of it are marked too
// or already played.
TDialogScript& TDialogScript::MessageInAnyOrder(const QString& text) {
    Message(text);
    steps_.back().AnyOrder = true;
    return *this;
}

TDialogScript& TDialogScript::File(const QString& path, const QString& filter, std::function<void(QDialog&)> fill) {
    steps_.push_back({"file dialog for " + path, IsFileDialog, OnDialog([path, filter, fill](QDialog& dialog) {
                          if (!filter.isEmpty()) ChooseFilter(static_cast<QFileDialog&>(dialog), filter);
                          if (fill) fill(dialog);
                          TypeFileNames(dialog, QFileInfo(path).path(), path);
                      })});
    return *this;
}

TDialogScript& TDialogScript::Files(const QStringList& paths) {
    steps_.push_back({"file dialog for " + paths.front(), IsFileDialog, OnDialog([paths](QDialog& dialog) {
                          // Quotes keep several names apart in one line: /t/a and /t/b become
                          // "/t/a" "/t/b". The folder comes from the first path, so the list must
                          // not be empty.
                          TypeFileNames(dialog, QFileInfo(paths.front()).path(), '"' + paths.join("\" \"") + '"');
                      })});
    return *this;
}

TDialogScript& TDialogScript::Accept(const QString& objectName, std::function<void(QDialog&)> fill) {
    return Handle(objectName, [fill](QDialog& dialog) {
        if (fill) fill(dialog);
        if (dialog.isVisible()) dialog.accept();
        // A dialog may refuse to accept, for example on bad input. Throwing makes Answer record
        // the failure and close it.
        if (dialog.isVisible()) throw std::runtime_error("it stayed open after OK");
    });
}

TDialogScript& TDialogScript::Reject(const QString& objectName, std::function<void(QDialog&)> look) {
    return Handle(objectName, [look](QDialog& dialog) {
        if (look) look(dialog);
        dialog.reject();
    });
}

TDialogScript& TDialogScript::Handle(const QString& objectName, std::function<void(QDialog&)> work) {
    const auto expects = [objectName](QWidget& window) {
        return qobject_cast<QDialog*>(&window) && window.objectName() == objectName;
    };
    steps_.push_back({"dialog " + objectName, expects, OnDialog(std::move(work))});
    return *this;
}

TDialogScript& TDialogScript::Modal(const QString& objectName, std::function<void(QWidget&)> work) {
    const auto expects = [objectName](QWidget& window) { return window.objectName() == objectName; };
    steps_.push_back({"window " + objectName, expects, std::move(work)});
    return *this;
}

void TDialogScript::Install() {
    qApp->installEventFilter(new TDialogWatcher(Answer));
}

void TDialogScript::Answer(QWidget& dialog) {
    try {
        if (!CurrentScript || CurrentScript->Finished()) throw std::runtime_error("it was not expected");
        auto& steps = CurrentScript->steps_;
        // The first step in order, or a step of any order before it, that expects this dialog.
        auto next = steps.begin();
        while (next != steps.end() && !next->Expects(dialog) && next->AnyOrder) ++next;
        if (next == steps.end() || !next->Expects(dialog)) throw std::runtime_error("it was not expected");
        // The step leaves the queue before it plays, because playing may open another window, and
        // that nested Answer must find the next step in front.
        const TStep step = std::move(*next);
        steps.erase(next);
        step.Play(dialog);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "At the " << qPrintable(Describe(dialog)) << ": " << error.what();
        if (auto* shown = qobject_cast<QDialog*>(&dialog)) {
            // The qualified call goes past any override of done that could keep the dialog open.
            shown->QDialog::done(QDialog::Rejected);
        } else {
            dialog.close();
        }
    }
}
