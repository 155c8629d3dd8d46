#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <vector>

class QKeyEvent;

/// Support functions that no menu offers: each is a word of three letters, typed on the map after Ctrl+E.
class TTypedWords : public QObject {
public:
    /// Hears the keys that `window` and its children leave unused.
    explicit TTypedWords(QWidget& window);

    void Add(const QString& word, std::function<void()> run) { words_[word] = std::move(run); }
    /// A chord: its letters held down one after another, without Ctrl+E; a key let go starts it again.
    void AddChord(const QString& letters, std::function<void()> run) { chords_.push_back({letters, std::move(run)}); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Type(const QKeyEvent& key);

    struct TChord {
        QString Letters;
        std::function<void()> Run;
        int Held = 0;
    };

    void Hold(const QKeyEvent& key);

    std::map<QString, std::function<void()>> words_;
    std::vector<TChord> chords_;
    /// Nothing unless Ctrl+E came before.
    std::optional<QString> typed_;
};
