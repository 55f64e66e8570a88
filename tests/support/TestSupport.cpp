#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

void UseTemporaryEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir root;
    if (qEnvironmentVariableIsEmpty("OLVAN_DATA_ROOT"))
        qputenv("OLVAN_DATA_ROOT", root.path().toUtf8());
}

MemorySettings::MemorySettings() { SetSettingsBackend(this); }
MemorySettings::~MemorySettings() { SetSettingsBackend(nullptr); }

bool MemorySettings::contains(const QString& section, const QString& key)
{
    return values.contains(section + "/" + key);
}

QString MemorySettings::get(const QString& section, const QString& key) { return values.value(section + "/" + key); }

void MemorySettings::save(const QString& section, const QString& key, const QString& value)
{
    values[section + "/" + key] = value;
    writes.append({section + "/" + key, value});
}

void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QWidget* const before = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if ((w && w != before) || clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            if (w && w != before)
                action(w);
        }
    });
    timer->start(10);
}
