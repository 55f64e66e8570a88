#pragma once
// Shared test fixtures: a private settings store and data root, and helpers for
// modal windows.
#include "platform/SettingsStore.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// Points HOME-independent state (settings, data root) at temporary places.
void UseTemporaryEnvironment();

// Settings kept in memory, with every write recorded in order.
class MemorySettings : public SettingsBackend {
public:
    MemorySettings();
    ~MemorySettings() override;
    bool contains(const QString& section, const QString& key) override;
    QString get(const QString& section, const QString& key) override;
    void save(const QString& section, const QString& key, const QString& value) override;

    QMap<QString, QString> values;                    // "section/key" -> value
    QList<QPair<QString, QString>> writes;            // in order: "section/key", value
};

// Runs the action on the next modal window that opens (within the timeout).
void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);
