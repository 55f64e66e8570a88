#include "link/modDeviceStore.h"

#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"

#include <QList>

namespace {

struct PendingStore {
    QString notStoredText;
    QList<long> steps;
    std::function<void()> onEnded;
};

// One store at a time: the link has one outstanding command.
PendingStore g_store;

// The text is a copy: the store's own text is cleared with the store before it is shown.
void EndWith(QString text)
{
    const std::function<void()> onEnded = std::move(g_store.onEnded);
    g_store = {};
    ShowText(text, vbOKOnly);
    if (onEnded)
        onEnded();
}

} // namespace

void BeginDeviceStore(const QString& notStoredText, std::initializer_list<long> steps, std::function<void()> onEnded)
{
    g_store = {notStoredText, QList<long>(steps), std::move(onEnded)};
}

void EndDeviceStore() { g_store = {}; }

bool StoreCommandEchoed(const QByteArray& command)
{
    if (gstrAccumCommMsg[0].startsWith(command))
        return true;
    StoreRefused();
    return false;
}

void StoreRefused()
{
    const QString text = g_store.notStoredText.isEmpty() ? QStringLiteral("Not stored in flash.") : g_store.notStoredText;
    EndWith(text + QStringLiteral(" Reply was '") + QString::fromLatin1(gstrAccumCommMsg[0]) + QStringLiteral("'."));
}

void DeviceStoreEndedByTheLink()
{
    if (g_store.notStoredText.isEmpty() || !g_store.steps.contains(geResponseCascadeStep))
        return;
    EndWith(g_store.notStoredText);
}

bool IsStoreSuccessReply(const QByteArray& reply) { return reply.endsWith("<0>"); }
