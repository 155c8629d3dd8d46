#pragma once

#include <QLocale>

/// Makes a locale the user's for as long as it exists.
class TScopedLocale {
public:
    explicit TScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TScopedLocale() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};
