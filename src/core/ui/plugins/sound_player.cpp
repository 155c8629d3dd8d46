// Qt Multimedia takes long to load, so only this plug-in links it.

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

/// Starts the sound in the place of the one that is playing. `onFailure` may be called later.
extern "C" Q_DECL_EXPORT void CvnPlayWaveFile(const char* path, void (*onFailure)()) {
    static QPointer<QSoundEffect> effect;
    delete effect;
    if (QMediaDevices::defaultAudioOutput().isNull()) return onFailure();

    effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(effect, &QSoundEffect::statusChanged, [onFailure] {
        if (effect && effect->status() == QSoundEffect::Error) onFailure();
    });
    effect->setSource(QUrl::fromLocalFile(QString::fromUtf8(path)));
    effect->play();
}

/// The caller owns the player. Null when there is no loudspeaker.
extern "C" Q_DECL_EXPORT QObject* CvnOpenMediaPlayer(const char* path, bool looping) {
    if (QMediaDevices::defaultAudioOutput().isNull()) return nullptr;
    auto* player = new QMediaPlayer;
    player->setAudioOutput(new QAudioOutput(player));
    player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    player->setSource(QUrl::fromLocalFile(QString::fromUtf8(path)));
    return player;
}
