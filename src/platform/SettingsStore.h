#pragma once
// The per-user settings store: application "Olvan Colorimeter", sections and keys as
// the windows name them, every value kept as text.
#include <QString>
#include <functional>

class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    virtual bool contains(const QString& section, const QString& key) = 0;
    virtual QString get(const QString& section, const QString& key) = 0;
    virtual void save(const QString& section, const QString& key, const QString& value) = 0;
    // The key gone from the store, as if never saved (by default saved empty).
    virtual void remove(const QString& section, const QString& key) { save(section, key, {}); }
    // Writes what is held in memory through to storage.
    virtual void flush() {}
};

inline const char* const kSettingsAppName = "Olvan Colorimeter";

bool HasSetting(const QString& section, const QString& key);
// A missing key yields the default.
QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = {});
void SaveSetting(const QString& section, const QString& key, const QString& value);
// Takes a key out again (a tool putting back a key it added for its run).
void RemoveSetting(const QString& section, const QString& key);
// Puts the saved settings on disk now (another process is about to read them). False, with
// "The settings could not be written to <path>: <reason>", when the file could not be
// written: the earlier file stays whole, the settings stay in memory for the next save.
bool FlushSettings(QString* failure = nullptr);
// Where a failed save of the settings file is said (the program's message box); said once
// until a save succeeds.
void SetSettingsFailureSayer(std::function<void(const QString&)> say);

// Text forms of the values the windows keep: Booleans as "True"/"False", Doubles with
// "." (read back with either separator).
QString BoolText(bool value);
QString DoubleText(double value);

// Replaces the backend (tests record writes with their own); nullptr restores the INI store.
void SetSettingsBackend(SettingsBackend* backend);
// Path of the INI file the default backend uses.
QString SettingsFilePath();
// What start-up says once about a settings file that did not parse in full (its path,
// the damaged lines, the copy kept beside it); empty when the file was sound.
QString TakeSettingsFileReport();
// The INI store on another file (tests); an empty path goes back to the user's file.
void UseSettingsFile(const QString& path);
