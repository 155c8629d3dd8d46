/*
 * Keeps the table of fuzz targets and the helpers that targets call. Static objects made by the
 * macros fill the table before main runs, one call bringing a target's function and another its
 * seeds. While a target runs, the helpers split its input, write its files, absorb refusals and
 * end the process on an unsound result.
 */
#include "fuzz/fuzz_target.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"

namespace {

// A static inside the function is built on first use. Registrations run from other source files
// during static initialisation, whose order across files is not fixed, so a global vector might
// not exist yet.
std::vector<TFuzzTarget>& Targets() {
    static std::vector<TFuzzTarget> targets;
    return targets;
}

// FuzzFile deletes this folder with all that it holds, so nothing else may be kept there, and runs
// side by side need separate home folders.
QString FuzzFolder() {
    return QDir::homePath() + "/fuzz";
}

/// Presses the button of a message box that accepts, and closes any other modal window.
void Answer(QDialog& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        for (QAbstractButton* button : box->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(button);
            if (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole) return button->click();
        }
    }
    dialog.done(QDialog::Rejected);
}

class TDialogAnswerer : public QObject {
public:
    TDialogAnswerer() : QObject(qApp) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || event->spontaneous()) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isModal()) {
            // Only a dialog that runs an event loop of its own waits for an answer.
            QTimer::singleShot(0, dialog, [dialog, level = QThread::currentThread()->loopLevel()] {
                // A dialog started with exec enters its own event loop after the Show event, so
                // the level is, say, 1 when noted and 2 when the timer fires. One that was merely
                // shown finds the level unchanged and is left open.
                if (dialog->isVisible() && QThread::currentThread()->loopLevel() > level) Answer(*dialog);
            });
        }
        return false;
    }
};

}  // namespace

void AnswerEveryDialog() {
    static auto* answerer = new TDialogAnswerer;
    qApp->installEventFilter(answerer);
}

const std::vector<TFuzzTarget>& FuzzTargets() {
    return Targets();
}

// Finds or adds the entry, so function and seeds meet in one entry whichever registers first. The
// reference holds only until the next entry is added, as the vector may then move.
TFuzzTarget& TargetNamed(const char* name) {
    for (TFuzzTarget& target : Targets()) {
        if (std::strcmp(target.Name, name) == 0) return target;
    }
    return Targets().emplace_back(TFuzzTarget{name, nullptr});
}

TFuzzRegistration::TFuzzRegistration(const char* name, TFuzzRun run) {
    TargetNamed(name).Run = run;
}

TFuzzRegistration::TFuzzRegistration(const char* name, TFuzzSeeds seeds) {
    TargetNamed(name).Seeds = seeds;
}

QString FuzzFile(const QByteArray& data, const QString& name) {
    QDir(FuzzFolder()).removeRecursively();
    QDir().mkpath(FuzzFolder());
    return FuzzCompanion(data, name);
}

QString FuzzCompanion(const QByteArray& data, const QString& name) {
    // Written plainly: a safe save waits for the disk, thousands of times a second.
    const QString path = FuzzFolder() + '/' + name;
    // The name may contain folders, as in "library/MapIndex.Cvn".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("Cannot write %s", qPrintable(path));
    return path;
}

QByteArrayList FuzzParts(const QByteArray& data, int count) {
    QByteArrayList parts;
    static const QByteArray cut = "\n--8<--\n";
    qsizetype from = 0;
    // Stops one short of the count, so the last part keeps any further cuts. With a count of 3,
    // "a", a cut and "b" give "a", "b" and an empty part.
    while (parts.size() < count - 1) {
        const qsizetype at = data.indexOf(cut, from);
        if (at < 0) break;
        parts << data.mid(from, at - from);
        from = at + cut.size();
    }
    parts << data.mid(from);
    while (parts.size() < count) parts << QByteArray();
    return parts;
}

void FuzzRefusable(const std::function<void()>& work) {
    try {
        work();
    } catch (const ECorvane&) {
        // A clean refusal.
    }
}

void FuzzExpect(bool sound, const char* what) {
    if (sound) return;
    std::fprintf(stderr, "Unsound result: %s\n", what);
    // Aborts instead of throwing, so that no enclosing FuzzRefusable can take it for a refusal.
    std::abort();
}
