/*
 * Tracks the one store into the head that is on the wire: BeginDeviceStore records its failure
 * text, the reply-step codes it passes through and an optional callback, and EndDeviceStore clears
 * that record. A reply that is not the command's echo, or any other reply that ends the store,
 * goes through StoreRefused, which shows the text with the reply received.
 * DeviceStoreEndedByTheLink does the same when the link gives up on one of the store's steps.
 * Ending a store clears the record first, then shows the text, then runs the callback.
 */
#include "link/modDeviceStore.h"

#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"

#include <QList>
#include <QRegularExpression>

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
    // The callback is moved out before the reset so it survives the clear; a store that the
    // callback begins is therefore not wiped by this ending.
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
    // A store command is answered by its echo, so a reply that begins with the command's bytes
    // counts as accepted.
    if (gstrAccumCommMsg[0].startsWith(command))
        return true;
    StoreRefused();
    return false;
}

void StoreRefused()
{
    // With no text given, a generic sentence stands in, and the reply bytes are appended as
    // Latin-1.
    const QString text = g_store.notStoredText.isEmpty() ? QStringLiteral("Not stored in flash.") : g_store.notStoredText;
    EndWith(text + QStringLiteral(" Reply was '") + QString::fromLatin1(gstrAccumCommMsg[0]) + QStringLiteral("'."));
}

void DeviceStoreEndedByTheLink()
{
    // Nothing is shown when no store is named or when the step the link gave up on is not one of
    // the store's steps.
    if (g_store.notStoredText.isEmpty() || !g_store.steps.contains(geResponseCascadeStep))
        return;
    // The data went out and its answer never came: the head may hold it.
    if (geResponseCascadeStep == g_store.steps.last()) {
        EndWith(MayNotHaveBeenStoredText(g_store.notStoredText));
        return;
    }
    EndWith(g_store.notStoredText);
}

QString MayNotHaveBeenStoredText(const QString& notStoredText)
{
    // Only the first match is rewritten; text without the phrase keeps its wording and gains the
    // closing sentence.
    static const QRegularExpression notStored(QStringLiteral(" (was|were) not stored"));
    QString text = notStoredText;
    const QRegularExpressionMatch m = notStored.match(text);
    if (m.hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral(" may not have been stored"));
    return text + QStringLiteral(" The colorimeter did not confirm the store.");
}

bool IsStoreSuccessReply(const QByteArray& reply) { return reply.endsWith("<0>"); }

bool IsStoreRefusalReply(const QByteArray& reply)
{
    // Only a three-byte reply is examined. Any other length takes '0', which fails the code test,
    // so "<12>" is not a refusal, and neither is "<0>".
    const char code = reply.size() == 3 ? reply.at(1) : '0';
    const bool codeByte = (code >= '1' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    return reply.startsWith('<') && reply.endsWith('>') && codeByte;
}
