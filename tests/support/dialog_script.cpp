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

TDialogScript* CurrentScript = nullptr;

class TDialogWatcher : public QObject {
public:
    TDialogWatcher(void (*answer)(QDialog&)) : QObject(qApp), answer_(answer) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || event->spontaneous()) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isModal()) {
            // Only a dialog that runs an event loop of its own waits for an answer.
            QTimer::singleShot(0, dialog, [this, dialog, level = QThread::currentThread()->loopLevel()] {
                if (dialog->isVisible() && QThread::currentThread()->loopLevel() > level) answer_(*dialog);
            });
        }
        return false;
    }

private:
    void (*answer_)(QDialog&);
};

QString Describe(const QDialog& dialog) {
    const auto* box = qobject_cast<const QMessageBox*>(&dialog);
    return box ? "message \"" + box->text() + '"' : "dialog " + dialog.objectName();
}

bool IsFileDialog(QDialog& dialog) {
    return qobject_cast<QFileDialog*>(&dialog);
}

void TypeFileNames(QDialog& dialog, const QString& folder, const QString& names) {
    static_cast<QFileDialog&>(dialog).setDirectory(folder);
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
    if (testing::Test::IsSkipped()) return;
    for (const TStep& step : steps_) ADD_FAILURE() << "Never shown: " << qPrintable(step.Description);
}

TDialogScript& TDialogScript::Message(const QString& text, QMessageBox::StandardButton answer) {
    const auto expects = [text](QDialog& dialog) {
        const auto* box = qobject_cast<QMessageBox*>(&dialog);
        return box && box->text().contains(text);
    };
    const auto press = [answer](QDialog& dialog) {
        if (QAbstractButton* button = static_cast<QMessageBox&>(dialog).button(answer)) return button->click();
        ADD_FAILURE() << "The " << qPrintable(Describe(dialog)) << " lacks the button to press";
        dialog.reject();
    };
    steps_.push_back({"message \"" + text + '"', expects, press});
    return *this;
}

TDialogScript& TDialogScript::MessageInAnyOrder(const QString& text) {
    Message(text);
    steps_.back().AnyOrder = true;
    return *this;
}

TDialogScript& TDialogScript::File(const QString& path, const QString& filter, std::function<void(QDialog&)> fill) {
    steps_.push_back({"file dialog for " + path, IsFileDialog, [path, filter, fill](QDialog& dialog) {
                          if (!filter.isEmpty()) ChooseFilter(static_cast<QFileDialog&>(dialog), filter);
                          if (fill) fill(dialog);
                          TypeFileNames(dialog, QFileInfo(path).path(), path);
                      }});
    return *this;
}

TDialogScript& TDialogScript::Files(const QStringList& paths) {
    steps_.push_back({"file dialog for " + paths.front(), IsFileDialog, [paths](QDialog& dialog) {
                          TypeFileNames(dialog, QFileInfo(paths.front()).path(), '"' + paths.join("\" \"") + '"');
                      }});
    return *this;
}

TDialogScript& TDialogScript::Accept(const QString& objectName, std::function<void(QDialog&)> fill) {
    return Handle(objectName, [fill](QDialog& dialog) {
        if (fill) fill(dialog);
        if (dialog.isVisible()) dialog.accept();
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
    const auto expects = [objectName](QDialog& dialog) { return dialog.objectName() == objectName; };
    steps_.push_back({"dialog " + objectName, expects, std::move(work)});
    return *this;
}

void TDialogScript::Install() {
    qApp->installEventFilter(new TDialogWatcher(Answer));
}

void TDialogScript::Answer(QDialog& dialog) {
    try {
        if (!CurrentScript || CurrentScript->Finished()) throw std::runtime_error("it was not expected");
        auto& steps = CurrentScript->steps_;
        // The first step in order, or a step of any order before it, that expects this dialog.
        auto next = steps.begin();
        while (next != steps.end() && !next->Expects(dialog) && next->AnyOrder) ++next;
        if (next == steps.end() || !next->Expects(dialog)) throw std::runtime_error("it was not expected");
        const TStep step = std::move(*next);
        steps.erase(next);
        step.Play(dialog);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "At the " << qPrintable(Describe(dialog)) << ": " << error.what();
        dialog.QDialog::done(QDialog::Rejected);
    }
}
