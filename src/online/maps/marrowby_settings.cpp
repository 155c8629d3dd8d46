/*
 * Keeps the user's choices for the online maps in the application's settings. Nothing is held in
 * memory: a load, save or switch goes straight to the stored values.
 */
#include "online/maps/marrowby_settings.h"

#include "platform/settings.h"

namespace {

Settings Key() {
    return AppSettings("Marrowby");
}

}  // namespace

TMarrowbySettings LoadMarrowbySettings() {
    TMarrowbySettings settings;
    const Settings key = Key();
    if (!key.Exists()) return settings;
    // Text that is no number, zero or a negative size leaves the default; a larger size is cut to
    // it, so a stored 3000000000 loads as 2097152000.
    if (const auto size = key.Find("Cache_Size"); size && size->toLongLong() > 0) {
        settings.CacheSize = std::min<std::int64_t>(size->toLongLong(), TMarrowbySettings::DefaultCacheSize);
    }
    settings.Offline = key.ReadBool("Cache_Only", false);
    settings.RubberSheet = key.ReadBool("Rubber_Sheet", true);
    return settings;
}

void SaveMarrowbySettings(const TMarrowbySettings& settings) {
    const Settings key = Key();
    key.WriteString("Cache_Size", QString::number(settings.CacheSize));
    key.WriteBool("Cache_Only", settings.Offline);
    key.WriteBool("Rubber_Sheet", settings.RubberSheet);
    // Writes back the present answer, so an unset value becomes an explicit true.
    key.WriteBool("Autoload", GetMarrowbyAutoload());
}

bool GetMarrowbyAutoload() {
    return Key().ReadBool("Autoload", true);
}

void SetMarrowbyAutoload(bool on) {
    Key().WriteBool("Autoload", on);
}

bool MarrowbyNoticeWanted() {
    return AppSettings("Notifications").ReadBool("Marrowby Available", true);
}

void SetMarrowbyNoticeWanted(bool wanted) {
    AppSettings("Notifications").WriteBool("Marrowby Available", wanted);
}

QString MarrowbyLinkDocumentUrl() {
    return Key().ReadString("Link_Document", {});
}
