#pragma once
// A store into the head counts as done only on the head's success reply. The store on the
// wire is named here, so that a refusal or a link that gives up on it says what the head
// did not take.
#include <QByteArray>
#include <QString>
#include <functional>
#include <initializer_list>

// A store goes out: its reply steps and the text that says what was not stored. onEnded
// runs after that text is shown, when the store ends without the head's success.
void BeginDeviceStore(const QString& notStoredText, std::initializer_list<long> steps,
                      std::function<void()> onEnded = {});
// The store's exchanges are over.
void EndDeviceStore();
// The reply to a store command is its echo; otherwise the store ends with its text and the
// reply shown, and false.
bool StoreCommandEchoed(const QByteArray& command);
// A reply that ends the store without the success reply: its text and the reply are shown.
void StoreRefused();
// The link gave up on a step of the store on the wire: its text is shown and it ends. Given up
// on the last step (the data sent, its answer awaited), the text says it may not have been stored.
void DeviceStoreEndedByTheLink();
// "X was not stored." as "X may not have been stored. The colorimeter did not confirm the store."
QString MayNotHaveBeenStoredText(const QString& notStoredText);
// The head's success reply to a store's data: "<0>", alone or after what the reply carries.
bool IsStoreSuccessReply(const QByteArray& reply);
// The head's refusal of a store's data: an error code alone ("<1>"). Any other answer than
// this or success leaves the store unconfirmed.
bool IsStoreRefusalReply(const QByteArray& reply);
