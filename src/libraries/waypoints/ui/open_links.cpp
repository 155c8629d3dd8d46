/*
 * Opens links by their kind: photos in the viewer, sounds in the audio window, and the rest
 * through the desktop. `OpenLink` takes one link and throws when it cannot be opened.
 * `OpenWaypointAttachments` chooses what to show from a whole list, and `RaiseProximityAlarm`
 * tries every link and gathers the errors, so that one bad link does not silence the alarm.
 */
#include "libraries/waypoints/ui/open_links.h"

#include <QMessageBox>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"
#include "core/ui/sound.h"
#include "libraries/waypoints/photos/audio_window.h"
#include "libraries/waypoints/photos/photo_import.h"
#include "libraries/waypoints/photos/photo_viewer.h"
#include "platform/format.h"
#include "platform/launch.h"
#include "platform/paths.h"

namespace {

// Adding files and `ShowFirst` may throw, so the viewer is owned here until both are done; from
// then on it deletes itself when closed. Photos go in before sounds, so the viewer opens on a
// photo if one could be read.
void ShowViewer(QWidget* parent, const QStringList& photos, const QStringList& sounds) {
    auto viewer = std::make_unique<TJpegForm>(parent);
    for (const QString& photo : photos) viewer->AddPhoto(photo);
    for (const QString& sound : sounds) viewer->AddSound(sound);
    viewer->ShowFirst();
    viewer.release()->show();
}

/// Beside the map, so that fixes keep coming while it is read. A later alarm takes the place of one not yet closed.
void ShowProximityNotice(const QString& text, const QStringList& details, QWidget* parent) {
    auto* notice = parent ? parent->findChild<QMessageBox*>("ProximityNotice", Qt::FindDirectChildrenOnly) : nullptr;
    if (!notice) {
        notice = Make<QMessageBox>(parent, "ProximityNotice");
        notice->setWindowTitle(Translate("Proximity.Title", "Proximity Alarm"));
        notice->setIcon(QMessageBox::Warning);
        // A waypoint's name may hold characters that would otherwise be taken for markup.
        notice->setTextFormat(Qt::PlainText);
        notice->setStandardButtons(QMessageBox::Ok);
        notice->setWindowModality(Qt::NonModal);
        notice->setAttribute(Qt::WA_DeleteOnClose);
    }
    notice->setText(text);
    notice->setInformativeText(details.join('\n'));
    notice->show();
    notice->raise();
}

}  // namespace

bool IsWebAddress(const QString& link) {
    return link.startsWith("http:", Qt::CaseInsensitive) || link.startsWith("https:", Qt::CaseInsensitive);
}

// Photos and sounds are told by extension, which an address may have too, so `isFile` is tested
// first and addresses go to the desktop.
void OpenLink(const QString& link, QWidget* parent) {
    const bool isFile = !IsWebAddress(link);
    if (isFile && IsPhoto(link)) return ShowViewer(parent, {link}, {});
    if (isFile && IsSound(link)) return TCvnAudioForm::Present(ExistingLinkedFile(link), parent);
    // The desktop would run a program or a script, or open what does so.
    if (isFile && !IsPassiveDocument(ExistingLinkedFile(link))) {
        throw ECorvane(
            Format(Translate("Links.NotOpened", "%s was not opened: it is no picture, sound or document."), link));
    }
    if (!(isFile ? OpenDocument(ExistingLinkedFile(link)) : OpenAddress(QUrl(link)))) {
        throw ECorvane(Format(Translate("Links.CannotOpen", "%s could not be opened."), link));
    }
}

// Photos that are found share one viewer with the sounds that are found. Without photos only the
// first such sound is opened. Failing both, the first link is opened even if its file is missing,
// so that the user gets the error.
void OpenWaypointAttachments(const QStringList& links, QWidget* parent) {
    QStringList photos;
    QStringList sounds;
    for (const QString& link : links) {
        if (IsPhoto(link) && FindPath(link)) photos << link;
        if (IsSound(link) && FindPath(link)) sounds << link;
    }
    if (!photos.isEmpty()) {
        ShowViewer(parent, photos, sounds);
    } else if (!sounds.isEmpty()) {
        OpenLink(sounds.first(), parent);
    } else if (!links.isEmpty()) {
        OpenLink(links.first(), parent);
    }
}

void RaiseProximityAlarm(const QString& name, const QStringList& links, QWidget* parent) {
    // Whether the program itself made the alarm heard or seen; what the desktop opens it cannot tell. A sound that the
    // loudspeaker refused is neither, so the alarm is shown.
    bool played = false;
    QStringList failures;
    for (const QString& link : links) {
        // Each link has its own `try`, so the links after a failed one still get their turn.
        try {
            if (IsSound(link) && !IsWebAddress(link)) {
                const auto path = FindPath(link);
                if (!path) throw ECorvane(Format(Translate("Links.Missing", "%s was not found."), link));
                // The call stands before `played`, or `||` would skip every sound after the first
                // that played.
                played = PlaySoundFile(*path) || played;
            } else {
                OpenLink(link, parent);
                played = played || (IsPhoto(link) && !IsWebAddress(link));
            }
        } catch (const ECorvane& error) {
            failures << error.Message();
        }
    }
    // The tone sounds only when nothing was played or shown; the notice comes then too, and also
    // whenever a link failed. With one sound played and another not found, there is no tone, but
    // the notice names the missing one. Without links there are both, and the notice has no
    // details.
    if (!played) PlayTone(AlertTone::Alarm);
    if (played && failures.isEmpty()) return;
    ShowProximityNotice(Format(Translate("Proximity.Reached", "Proximity alarm: %s is near."), name), failures, parent);
}
