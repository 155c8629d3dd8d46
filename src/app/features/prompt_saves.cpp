#include "app/features/prompt_saves.h"

#include <QLabel>
#include <QStatusBar>

#include "app/frame/status_panes.h"
#include "core/library/folder_tree.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace {

constexpr const char* UnsavedPaneName = "UnsavedPane";
constexpr const char* UnsavedProperty = "unsavedLibraries";

/// Names the menu command as the menus show it, such as "Settings > Libraries".
QString LibrariesCommand() {
    const QString menu = Translate(TText{"Menu.Settings", "&Settings"}).remove('&');
    return menu + " > " + Translate(TText{"Libraries.Command", "Libraries..."}).remove('&').remove("...");
}

QString WhatToDo() {
    return Format(Translate("Libraries.RetryingSave",
                            "The program keeps trying to save them, and nothing is lost while it runs. Free some "
                            "space on the disk, make the folder writable, or choose another folder under %s."),
                  LibrariesCommand());
}

/// One pane for all libraries, at the left of the permanent panes, where the eye finds it first.
QLabel& UnsavedPane(QStatusBar& bar) {
    if (auto* pane = bar.findChild<QLabel*>(UnsavedPaneName, Qt::FindDirectChildrenOnly)) return *pane;
    auto* pane = Make<QLabel>(&bar, UnsavedPaneName);
    MakeNotePane(*pane);
    bar.insertPermanentWidget(0, pane);
    return *pane;
}

void ShowUnsaved(QStatusBar& bar, const QString& what, bool unsaved) {
    QLabel& pane = UnsavedPane(bar);
    QStringList names = pane.property(UnsavedProperty).toStringList();
    names.removeAll(what);
    if (unsaved) names << what;
    pane.setProperty(UnsavedProperty, names);
    pane.setText(Format(Translate("Libraries.Unsaved", "Not saved: %s"), names.join(", ")));
    pane.setToolTip(WhatToDo());
    pane.setVisible(!names.isEmpty());
}

}  // namespace

TPromptSave::TPromptSave(TFolderTree& tree, std::function<void()> save) : QObject(&tree), save_(std::move(save)) {
    for (const auto signal :
         {&TFolderTree::ItemAdded, &TFolderTree::ItemRemoving, &TFolderTree::ItemChanged, &TFolderTree::ItemMoved}) {
        connect(&tree, signal, this, [this] { Changed(); });
    }
    connect(&tree, &TFolderTree::FoldersChanged, this, [this] { Changed(); });
}

void TPromptSave::Changed() {
    if (!watching_ || GetAppProfile().IsReadOnlyLibrary()) return;
    quiet_.StartOnce(Quiet);
    if (!longest_.IsActive()) longest_.StartOnce(Longest);
}

void TPromptSave::SaveSoon() {
    quiet_.Stop();
    longest_.Stop();
    if (saving_) {
        // A message of the running save holds it up: this one comes after it.
        quiet_.StartOnce(Quiet);
        return;
    }
    const bool reported = !failing_;
    // While its message stands, the saves that come meanwhile say nothing more.
    failing_ = true;
    const unsigned attempt = ++attempts_;
    const bool saved = reported ? ReportErrors([this] { Save(); }) : [this] {
        try {
            Save();
            return true;
        } catch (...) {
            return false;
        }
    }();
    // A save that ran while this one's message stood has the last word.
    if (attempt != attempts_) return;
    failing_ = !saved;
    Attempted(saved);
}

void TPromptSave::WatchAfter(const std::function<void()>& load) {
    struct TWatching {
        bool& Flag;
        ~TWatching() { Flag = true; }
    } watching{watching_};
    load();
}

void TPromptSave::SaveNow() {
    if (saving_) return;
    // The caller tells the user of a failure, so the prompt saves that retry it stay quiet; a success here ends the
    // failure as one of theirs would, and the next failure is told again.
    ++attempts_;
    const bool told = failing_;
    try {
        Save();
    } catch (...) {
        failing_ = true;
        Attempted(false);
        if (told) throw ECancelled();
        throw;
    }
    failing_ = false;
    Attempted(true);
}

void TPromptSave::MarkInStatusBar(QStatusBar& bar, const QString& what) {
    statusBar_ = &bar;
    what_ = what;
    ShowUnsaved(bar, what_, unsaved_);
}

void TPromptSave::Attempted(bool saved) {
    unsaved_ = !saved;
    if (saved) {
        retry_.Stop();
    } else {
        retry_.StartOnce(Retry);
    }
    if (statusBar_) ShowUnsaved(*statusBar_, what_, unsaved_);
}

void TPromptSave::Save() {
    quiet_.Stop();
    longest_.Stop();
    struct TSaving {
        bool& Flag;
        explicit TSaving(bool& flag) : Flag(flag) { Flag = true; }
        ~TSaving() { Flag = false; }
    } saving(saving_);
    retry_.Stop();
    try {
        save_();
    } catch (const EFileError& error) {
        throw EFileError(error.Message() + "\n\n" + WhatToDo());
    }
}
