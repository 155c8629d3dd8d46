#include "app/features/prompt_saves.h"

#include "core/library/folder_tree.h"
#include "core/profile/app_profile.h"
#include "core/ui/message_box.h"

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
    if (attempt == attempts_) failing_ = !saved;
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
    try {
        Save();
    } catch (...) {
        failing_ = true;
        throw;
    }
    failing_ = false;
}

void TPromptSave::Save() {
    quiet_.Stop();
    longest_.Stop();
    struct TSaving {
        bool& Flag;
        explicit TSaving(bool& flag) : Flag(flag) { Flag = true; }
        ~TSaving() { Flag = false; }
    } saving(saving_);
    save_();
}
